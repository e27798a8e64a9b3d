#!/usr/bin/env bash
# Builds the Qt the Windows program links -- Qt Core, Gui, Widgets and Test with the windows and
# offscreen platform plugins, Qt SVG with its icon engine, and litehtml -- for 64-bit Windows with
# MinGW-w64, from Debian's source packages, into a cache directory outside the checkout, and
# prints that directory:
#
#   prefix=$(scripts/build-windows-qt.sh)
#
# Done once per machine: the directory's name carries a key, a hash of this script (which pins
# the source versions), the toolchain file and the Qt SVG build files; a later run finds the
# directory complete and only prints it. The build trees are deleted. The MinGW runtime DLLs that
# Qt's DLLs load go into the prefix's bin/ too, so every program links the same C++ runtime.
# TAVRINE_CACHE_DIR overrides the cache (default: $XDG_CACHE_HOME/tavrine or ~/.cache/tavrine).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
qtsvg_project="$here/scripts/windows-qtsvg"
jobs=${JOBS:-$(nproc)}
# shellcheck source=scripts/debian-sources.sh
. "$here/scripts/debian-sources.sh"

# Qt from this release; Qt SVG and litehtml from the next one, whose source tarballs the archive
# still serves (Qt SVG's newer source builds against this Qt; see scripts/windows-qtsvg).
qt_base=qt6-base=6.4.2+dfsg-10
qt_svg=qt6-svg=6.8.2-3
litehtml=litehtml=0.6-1.2
suites=(bookworm trixie)

key=$(cat "$0" "$toolchain" "$here/scripts/debian-sources.sh" "$qtsvg_project"/* | sha256sum |
  cut -c1-16)
cache=${TAVRINE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrine}
prefix="$cache/windows-qt-$key"
say() { echo "build-windows-qt: $*" >&2; }

if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi
mkdir -p "$cache"
# Two builds started at once (two checkouts, two make runs) build it once.
exec 9>"$cache/windows-qt.lock"
flock 9
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

work=$(mktemp -d "$cache/build-XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
fail() {
  tail -n 40 "$log" >&2 || true
  say "$1"
  rm -rf "$prefix"
  exit 1
}
# stage NAME COMMAND...: runs one step into the log and says how long it took.
stage() {
  local name=$1 start
  shift
  start=$(date +%s)
  "$@" >>"$log" 2>&1 || fail "$name failed (log above)"
  say "$name: $(($(date +%s) - start)) s"
}

rm -rf "$prefix"
say "building Qt for Windows into $prefix (once per machine; about 20 minutes on 2 cores)"
stage "fetching ${qt_base%%=*}, ${qt_svg%%=*} and ${litehtml%%=*}" \
  eval 'debian_sources_init "$work" "${suites[@]}" && debian_sources_fetch "$work" "$qt_base" "$qt_svg" "$litehtml"'
qtbase_src=$(debian_source_dir "$work" qt6-base)
qtsvg_src=$(debian_source_dir "$work" qt6-svg)
# litehtml as released: Debian's patch makes it link a system gumbo, which MinGW has not; the
# release builds its own.
litehtml_src="$work/litehtml-release"
stage "litehtml unpacked without Debian's patches" \
  dpkg-source --skip-patches -x "$(ls "$work"/litehtml_*.dsc)" "$litehtml_src"

# Only what the program and its tests use: no OpenGL, Vulkan or Direct2D (nor the DirectWrite 3
# font database, which is built only with Direct2D; GDI's is the default), no D-Bus, ICU, SQL,
# network, printing, XML or concurrent modules, no JPEG. Tablet events are off because Debian's
# tarball leaves out the tablet headers they need.
configure_qt() (
  mkdir -p "$work/qtbase-build"
  cd "$work/qtbase-build"
  "$qtbase_src/configure" -prefix "$prefix" -release -shared -xplatform win32-g++ \
    -qt-host-path /usr -nomake tests -nomake examples \
    -no-opengl -no-feature-vulkan -no-feature-direct2d -no-feature-directwrite3 \
    -no-feature-tabletevent -no-dbus -no-icu \
    -no-zstd -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent \
    -no-feature-xml -no-libjpeg -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-freetype \
    -qt-doubleconversion -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)
stage "Qt configured" configure_qt
stage "Qt built" cmake --build "$work/qtbase-build" -j "$jobs"
stage "Qt installed" cmake --install "$work/qtbase-build"

# Qt SVG 6.8's generator adds a QStringView to a QString, which Qt 6.4 cannot: it takes the
# QString's own mid() instead (the same characters).
patch_qtsvg() {
  local file="$qtsvg_src/src/svg/qsvggenerator.cpp"
  [ "$(grep -c 'QStringView{color}\.mid(1)' "$file")" = 2 ] &&
    sed -i 's/QStringView{color}\.mid(1)/color.mid(1)/g' "$file"
}
cross_cmake() {
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DTAVRINE_WINDOWS_QT="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "$@" &&
    cmake --build "$work/build-$name" -j "$jobs" &&
    cmake --install "$work/build-$name"
}
stage "Qt SVG patched" patch_qtsvg
stage "Qt SVG built" cross_cmake qtsvg "$qtsvg_project" -DQTSVG_SOURCE="$qtsvg_src" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
stage "litehtml built" cross_cmake litehtml "$litehtml_src" -DBUILD_TESTING=OFF \
  -DBUILD_SHARED_LIBS=OFF -DLITEHTML_UTF8=ON

copy_runtime() {
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")" "$prefix/bin/"
  done
}
stage "MinGW runtime copied" copy_runtime
touch "$prefix/.complete"
say "done: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"

#!/usr/bin/env bash
# Builds the libraries the core and its tests link -- SQLite (with the session extension that
# undo uses), PCRE2 and GoogleTest -- for 64-bit Windows with MinGW-w64, from Debian's source
# packages, into PREFIX (include/, lib/, lib/pkgconfig/, lib/cmake/).
#
#   scripts/build-windows-deps.sh PREFIX
#
# Done once: a later run finds PREFIX built by the same script and toolchain file and returns at
# once. The sources come through `apt-get source` with a sources list and apt state of its own in
# a temporary directory (scripts/debian-sources.sh); the machine's apt configuration is not
# changed.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:?usage: $0 PREFIX}")
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
jobs=${JOBS:-$(nproc)}
# shellcheck source=scripts/debian-sources.sh
. "$here/scripts/debian-sources.sh"

fingerprint=$(cat "$0" "$toolchain" "$here/scripts/debian-sources.sh" | sha256sum | cut -d' ' -f1)
if [ "$(cat "$prefix/.built-by" 2>/dev/null)" = "$fingerprint" ]; then exit 0; fi
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
fail() {
  tail -n 40 "$log" >&2 || true
  echo "build-windows-deps: $1" >&2
  exit 1
}

# --- the sources, from the Debian archive of this machine's release ---------------------------
# The release itself (with its point releases), not the security archive: these libraries only
# serve the tests here, and the same sources every time keep the cache and the results stable.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?no release code name in /etc/os-release}")
echo "build-windows-deps: fetching the sources of sqlite3, pcre2 and googletest ($codename)"
{ debian_sources_init "$work" "$codename" &&
  debian_sources_fetch "$work" sqlite3 pcre2 googletest; } >>"$log" 2>&1 ||
  fail "apt-get source failed (is the Debian archive reachable?)"

sqlite_src=$(debian_source_dir "$work" sqlite3)
pcre2_src=$(debian_source_dir "$work" pcre2)
googletest_src=$(debian_source_dir "$work" googletest)

cross_cmake() {
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTAVRINE_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$work/build-$name" -j "$jobs" &&
    cmake --install "$work/build-$name"
}

# --- SQLite: the amalgamation is generated on this machine, then compiled for Windows ----------
build_sqlite() {
  mkdir -p "$work/sqlite-native"
  (cd "$work/sqlite-native" && "$sqlite_src/configure" --disable-tcl && make sqlite3.c) || return 1
  local flags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_PREUPDATE_HOOK)
  x86_64-w64-mingw32-gcc-posix "${flags[@]}" -c "$work/sqlite-native/sqlite3.c" \
    -o "$work/sqlite-native/sqlite3.o" &&
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite-native/sqlite3.o" &&
    cp "$work/sqlite-native/sqlite3.h" "$sqlite_src/src/sqlite3ext.h" "$prefix/include/" &&
    cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
Name: SQLite
Description: SQL database engine, with the session extension
Version: $(cat "$sqlite_src/VERSION")
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF
}

echo "build-windows-deps: building SQLite, PCRE2 and GoogleTest for Windows into $prefix"
build_sqlite >>"$log" 2>&1 || fail "SQLite did not build"
cross_cmake pcre2 "$pcre2_src" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
  -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON \
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF >>"$log" 2>&1 || fail "PCRE2 did not build"
cross_cmake googletest "$googletest_src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
  >>"$log" 2>&1 || fail "GoogleTest did not build"

echo "$fingerprint" >"$prefix/.built-by"
echo "build-windows-deps: done"

#!/usr/bin/env bash
# Packs the Windows build as Windows users get it:
#
#   scripts/package-windows.sh zip WINDOWS_BUILD_DIR OUT_DIR
#       OUT_DIR/Tavrine-<version>-win64.zip, the portable copy: the three programs, the Qt DLLs,
#       plugins and MinGW runtime DLLs they load (found by walking their imports), all
#       stripped, a Chinese read-me and the licence, in a folder Tavrine-<version>-win64;
#   scripts/package-windows.sh installer WINDOWS_BUILD_DIR OUT_DIR
#       OUT_DIR/Tavrine-<version>-win64-setup.exe, an NSIS installer of the same files
#       (packaging/windows/tavrine.nsi).
#
# Prints the path of what it made.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?usage: $0 zip|installer WINDOWS_BUILD_DIR OUT_DIR}
build=$(realpath "${2:?usage: $0 zip|installer WINDOWS_BUILD_DIR OUT_DIR}")
out=$(realpath -m "${3:?usage: $0 zip|installer WINDOWS_BUILD_DIR OUT_DIR}")
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
qt=$(cache_value TAVRINE_WINDOWS_QT)
version=$(cache_value CMAKE_PROJECT_VERSION)
[ -d "$qt/bin" ] && [ -n "$version" ] ||
  { echo "package-windows: $build is no Windows build configured with a Qt prefix" >&2; exit 1; }
name="Tavrine-$version-win64"
stage="$out/$name"

programs=("$build/tavrine.exe" "$build/tavrine-render.exe" "$build/tavrine-store.exe")
# Loaded by name at run time, so no import names them: the window system, the native look and
# the SVG pictures.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll iconengines/qsvgicon.dll)

imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# Copies the DLLs FILE imports from Qt's bin/ into the stage, and theirs in turn; the others are
# Windows' own.
copy_imports() {
  local dll found
  for dll in $(imports "$1"); do
    found=$(find "$qt/bin" -maxdepth 1 -iname "$dll" | head -n 1)
    if [ -n "$found" ] && [ ! -e "$stage/$(basename "$found")" ]; then
      cp "$found" "$stage/"
      copy_imports "$found"
    fi
  done
}

# Text files as Notepad reads them everywhere: UTF-8 with a byte-order mark, CR LF.
windows_text() {
  printf '\xEF\xBB\xBF' >"$2"
  sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$1" >>"$2"
}

make_stage() {
  local file plugin
  for file in "${programs[@]}"; do
    [ -f "$file" ] || { echo "package-windows: $file is not built" >&2; exit 1; }
  done
  rm -rf "$stage"
  mkdir -p "$stage"
  for file in "${programs[@]}"; do
    cp "$file" "$stage/"
    copy_imports "$file"
  done
  for plugin in "${plugins[@]}"; do
    mkdir -p "$stage/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin" "$stage/$plugin"
    copy_imports "$qt/plugins/$plugin"
  done
  find "$stage" -name '*.exe' -exec x86_64-w64-mingw32-strip --strip-all {} +
  find "$stage" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
  windows_text "$here/packaging/windows/README.txt" "$stage/README.txt"
  windows_text "$here/LICENSE" "$stage/LICENSE.txt"
}

# The uninstaller's list: every file the installer puts in place, then its folders, deepest first,
# so that uninstalling removes only those and nothing the user added.
uninstall_list() {
  (cd "$stage" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|')
  (cd "$stage" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|')
}

case "$kind" in
  zip)
    make_stage
    rm -f "$out/$name.zip"
    (cd "$out" && zip -q -r -X "$name.zip" "$name")
    echo "$out/$name.zip"
    ;;
  installer)
    make_stage
    list=$(mktemp)
    trap 'rm -f "$list"' EXIT
    uninstall_list >"$list"
    makensis -V2 -DVERSION="$version" -DSOURCE="$stage" -DOUTFILE="$out/$name-setup.exe" \
      -DFILELIST="$list" "$here/packaging/windows/tavrine.nsi" >&2
    echo "$out/$name-setup.exe"
    ;;
  *)
    echo "package-windows: zip or installer, not '$kind'" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Runs the test programs, cross-built for Windows, under Wine, twice: as built, and copied
# into a directory whose name has Chinese characters, with Windows' temporary directory (where
# every test makes its files) in one too. Each run has a fresh Wine prefix of its own, and the
# test programs run side by side, the GUI tests on Qt's offscreen platform. Then
# tavrine-render.exe must give the Linux build's pages byte for byte on the fixtures.
#
#   scripts/run-windows-tests.sh WINDOWS_BUILD_DIR LINUX_TAVRINE_RENDER
#
# Prints a line per test program and run, and last "windows: N passed, M failed".
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: $0 WINDOWS_BUILD_DIR LINUX_TAVRINE_RENDER}")
linux_render=$(realpath "${2:?usage: $0 WINDOWS_BUILD_DIR LINUX_TAVRINE_RENDER}")
jobs=${JOBS:-$(nproc)}

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$wine" ] || { echo "run-windows-tests: wine64 is not installed" >&2; exit 1; }
# Wine takes file names and arguments in the locale's encoding: UTF-8, whatever CI's locale is.
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
cleanup() {
  for prefix in "$work"/prefix-*; do WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true; done
  [ -n "${KEEP_WINDOWS_LOGS:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

windows_path() { echo "Z:${1//\//\\}"; }

# The programs load Qt's DLLs and the MinGW runtime from the Qt prefix they were built with.
# Wine hands QT_* variables on only under the name WINEQT_*.
qt=$(sed -n 's/^TAVRINE_WINDOWS_QT:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -d "$qt/bin" ] || { echo "run-windows-tests: no Qt prefix named in $build/CMakeCache.txt" >&2; exit 1; }
export WINEPATH; WINEPATH=$(windows_path "$qt/bin")
export WINEQT_QPA_PLATFORM=offscreen

# A fresh prefix; with a second argument, Windows' temporary directory is that directory.
new_prefix() {
  local prefix="$work/prefix-$1"
  WINEPREFIX=$prefix "$wine" wineboot --init >/dev/null 2>&1
  if [ $# -gt 1 ]; then
    for name in TEMP TMP; do
      WINEPREFIX=$prefix "$wine" reg add 'HKCU\Environment' /v $name /t REG_SZ \
        /d "$(windows_path "$2")" /f >/dev/null 2>&1
    done
  fi
  WINEPREFIX=$prefix "$wineserver" -w
}

chinese_programs="$work/测试 程序"
chinese_temp="$work/临时 文件"
mkdir -p "$chinese_programs" "$chinese_temp" "$work/logs"
programs=$(find "$build/tests" -name '*_tests.exe' | sort)
[ -n "$programs" ] || { echo "run-windows-tests: no test programs in $build/tests" >&2; exit 1; }
for program in $programs; do cp "$program" "$chinese_programs/"; done

new_prefix plain &
new_prefix chinese "$chinese_temp" &
wait

# run_one RUN PROGRAM: one test program in its own directory; its log and a result line.
run_one() {
  local run=$1 program=$2 name
  name=$(basename "$program" .exe)
  local log="$work/logs/$run-$name.log" status=0
  (cd "$(dirname "$program")" &&
    WINEPREFIX="$work/prefix-$run" timeout 1200 "$wine" "./$name.exe" >"$log" 2>&1) || status=$?
  local passed failed skipped
  count() { tr -d '\r' <"$log" | sed -n "s/^\[  $1 *\] \([0-9]*\) tests\{0,1\}[.,].*/\1/p" | tail -n 1; }
  passed=$(count PASSED)
  failed=$(count FAILED)
  skipped=$(count SKIPPED)
  # A program that ended without its summary (a crash, a time-out) counts as one failed test.
  if [ -z "$passed" ] && [ -z "$failed" ]; then failed=1; fi
  if [ "$status" -ne 0 ] && [ "${failed:-0}" -eq 0 ]; then failed=1; fi
  echo "$run $name ${passed:-0} ${failed:-0} ${skipped:-0} $status"
}
export -f run_one
export work wine

results="$work/results"
{
  for program in $programs; do echo "plain $program"; done
  for program in $programs; do echo "chinese $chinese_programs/$(basename "$program")"; done
} | xargs -d '\n' -n 1 -P "$jobs" bash -c 'run_one "${0%% *}" "${0#* }"' >"$results"

total_passed=0 total_failed=0
while read -r run name passed failed skipped status; do
  where=$([ "$run" = plain ] && echo "as built" || echo "from 测试 程序, temp in 临时 文件")
  printf '  %-22s %-36s %5d passed, %d failed, %d skipped\n' "$name" "($where)" "$passed" \
    "$failed" "$skipped"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  if [ "$failed" -ne 0 ]; then
    echo "---- $run $name (exit $status) ----"
    tail -n 60 "$work/logs/$run-$name.log"
  fi
done < <(sort -k2,2 -k1,1r "$results")

# tavrine-render.exe against the Linux build: each fixture, read from a file with a Chinese name
# and from standard input, in GBK and in UTF-8, with and without the options that change pages.
pages=0 differing=0
# compare STDIN ARGUMENTS...: both builds given the same standard input and arguments.
compare() {
  local input=$1 expected="$work/linux.html" actual="$work/windows.html"
  shift
  "$linux_render" "$@" <"$input" >"$expected" || true
  (cd "$build" && WINEPREFIX="$work/prefix-plain" "$wine" ./tavrine-render.exe "$@" <"$input" \
    >"$actual" 2>/dev/null) || true
  pages=$((pages + 1))
  if [ ! -s "$expected" ] || ! cmp -s "$expected" "$actual"; then
    differing=$((differing + 1))
    echo "  tavrine-render.exe $* <$input: not the Linux build's page"
  fi
}
for code in "$here"/tests/render/fixtures/*.code.txt; do
  named="$work/代码 $(basename "$code")"
  gbk="$work/$(basename "$code" .txt).gbk"
  cp "$code" "$named"
  iconv -f UTF-8 -t GB18030 "$code" >"$gbk"
  compare /dev/null --utf8 "$named"
  compare "$code" --utf8
  for options in "" "--footer" "--declarations-only" "--no-raw-text"; do
    # shellcheck disable=SC2086 # the options are words
    compare "$gbk" $options
  done
done
echo "  tavrine-render.exe: $((pages - differing)) of $pages pages byte-identical to the Linux build"
total_passed=$((total_passed + pages - differing))
total_failed=$((total_failed + differing))

echo "windows: $total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]

#!/usr/bin/env bash
# Installs the Debian packages of the tiers named (all three when none is):
#   run      building the three programs, running them and packing the Debian package
#   test     the tests and benchmarks: GoogleTest, the page view's second engine, clang for the
#            fuzz targets, the X server and tools the end-to-end scenarios drive, the validators
#   windows  the cross-build for Windows, its tests under Wine and its installer
# Idempotent and non-interactive: nothing is asked of apt when every package is in place.
# Uses sudo when not run as root.
set -euo pipefail

RUN=(
  build-essential cmake pkg-config file
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6svg6 qt6-svg-dev qt6-qpa-plugins libgl-dev libxkbcommon-dev
  libsqlite3-dev libpcre2-dev
  fonts-wqy-zenhei fonts-droid-fallback qt6-translations-l10n
)
TEST=(
  libgtest-dev libgmock-dev liblitehtml-dev
  clang clang-format
  xvfb xauth xdotool xclip imagemagick x11-utils python3 openbox sqlite3
  desktop-file-utils appstream lintian
)
WINDOWS=(
  g++-mingw-w64-x86-64-posix wine64 dpkg-dev tcl xz-utils ninja-build nsis zip unzip
)

tiers=("$@")
[ ${#tiers[@]} -gt 0 ] || tiers=(run test windows)
wanted=()
for tier in "${tiers[@]}"; do
  case "$tier" in
    run) wanted+=("${RUN[@]}") ;;
    test) wanted+=("${TEST[@]}") ;;
    windows) wanted+=("${WINDOWS[@]}") ;;
    *) echo "install-deps: no tier '$tier' (run, test, windows)" >&2; exit 2 ;;
  esac
done

# One dpkg-query for all, so the common case (everything installed) costs a few milliseconds.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
  awk '$NF == "installed" { print $1 }' || true)
missing=()
for p in "${wanted[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

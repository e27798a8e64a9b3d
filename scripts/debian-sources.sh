# Source packages from the Debian archive through a sources list and apt state of their own, so
# the machine's apt configuration is never changed. Sourced by the scripts that build libraries
# for Windows:
#
#   debian_sources_init WORK_DIR "bookworm" ["trixie" ...]   # suites whose sources are offered
#   debian_sources_fetch WORK_DIR PACKAGE[=VERSION]...       # unpacked into WORK_DIR
#   debian_source_dir WORK_DIR NAME                          # the unpacked tree of NAME

debian_private_apt() {
  local apt_dir=$1
  shift
  apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
    -o Dir::Etc::Preferences="$apt_dir/preferences" \
    -o Dir::Etc::PreferencesParts="$apt_dir/preferences.d" \
    -o Dir::State="$apt_dir" -o Dir::State::Lists="$apt_dir/lists" \
    -o Dir::State::status="$apt_dir/status" -o Dir::Cache="$apt_dir/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}

debian_sources_init() {
  local work=$1 suite
  shift
  local apt_dir="$work/apt" mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
    "$apt_dir/preferences.d"
  : >"$apt_dir/sources.list"
  for suite in "$@"; do
    echo "deb-src [signed-by=$keyring] $mirror $suite main" >>"$apt_dir/sources.list"
  done
  : >"$apt_dir/status"
  debian_private_apt "$apt_dir" update
}

debian_sources_fetch() {
  local work=$1
  shift
  (cd "$work" && debian_private_apt "$work/apt" source "$@")
}

debian_source_dir() {
  find "$1" -maxdepth 1 -type d -name "$2-*" | head -n 1
}

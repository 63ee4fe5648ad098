# Debian packages the suite needs to build and test. Sourced by scripts/test and scripts/start.
QN_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-multimedia-dev
  libsqlite3-dev zlib1g-dev libcurl4-openssl-dev libgmime-3.0-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libqt6sql6-sqlite
  fonts-dejavu-core qt6-translations-l10n fpc python3 iproute2
  xvfb openbox xdotool x11-utils x11-xserver-utils
)

qn_install_missing() {
  local missing=()
  local pkg
  for pkg in "${QN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

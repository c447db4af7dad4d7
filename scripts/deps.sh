# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# Usage: qn_install_deps PACKAGE...
qn_install_deps() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the engine, qnfilter and the editor, and running the editor, need.
# libwmf finds no fonts, and so draws no metafile, without fonts-urw-base35, which it only
# recommends. QuaZip reads and writes DOCX and ODT packages; seccomp cages the metafile
# converter; nuspell checks spelling with the hunspell dictionaries.
QN_BUILD_PACKAGES=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev fontconfig fonts-dejavu-core
  libwmf-dev libemf2svg-dev qt6-svg-dev fonts-ipafont-mincho fonts-ipafont-gothic
  fonts-urw-base35
  libquazip1-qt6-dev libseccomp-dev libnuspell-dev hunspell-en-us hunspell-en-gb)
# What the test suite needs on top of that.
QN_TEST_PACKAGES=(xvfb xauth unrtf poppler-utils desktop-file-utils appstream
  clang clang-format libclang-rt-14-dev man-db groff-base dpkg-dev strace)

qn_configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

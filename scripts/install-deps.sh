#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need (Debian 12), and any
# further packages named as arguments.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-webengine-dev qt6-svg-dev libgl-dev
  libpugixml-dev libxlsxwriter-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # pdftotext: the tests read the texts of written PDF documents back.
  poppler-utils
  # Metric-compatible stand-ins for the fonts project files name (Arial, Times New Roman, Courier
  # New; Wine's Tahoma), which the program and its picture tests draw with.
  fonts-liberation2 fonts-wine
  # The desktop files: PNG icons drawn from the SVG ones, manual pages made from --help.
  librsvg2-bin help2man
  "$@"
)
missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"

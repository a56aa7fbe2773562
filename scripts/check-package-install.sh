#!/usr/bin/env bash
# Installs the built package with apt-get, checks that the desktop finds everything it ships, and
# removes it again. Run as root (or with sudo) after scripts/build-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VANTRIX_BUILD_DIR:-build}"
deb=$(ls "$BUILD_DIR"/vantrix_*.deb)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
bash scripts/install-deps.sh xdg-utils shared-mime-info desktop-file-utils appstream man-db

export DEBIAN_FRONTEND=noninteractive
step() { echo "\$ $*"; "$@"; }
removed=false
remove() {
  $removed && return
  removed=true
  $SUDO apt-get remove -y -q vantrix
}
trap remove EXIT

$SUDO apt-get install -y -q "./$deb"
# The installed programs, not those of a build folder.
export PATH=/usr/bin:/bin
step vantrix-cli --version
step vantrix --version
step man -w vantrix-cli
step man -w vantrix
step desktop-file-validate /usr/share/applications/vantrix.desktop
step appstreamcli validate --no-net "$(dpkg -L vantrix | grep 'metainfo.xml$')"

folder=$(mktemp -d)
cp examples/plant.vtlx "$folder/plant.vtlx"
cp examples/plant.vtlx "$folder/plant copy.xml"
cp examples/plant.vtlx "$folder/plant.vtlt"
printf '<?xml version="1.0"?>\n<other/>\n' > "$folder/other.xml"
expect() {
  if [ "$1" != "$2" ]; then
    echo "expected \"$2\", got \"$1\"" >&2
    exit 1
  fi
  echo "$1"
}
for file in plant.vtlx "plant copy.xml" plant.vtlt other.xml; do
  echo "\$ xdg-mime query filetype \"$file\""
  type=$(xdg-mime query filetype "$folder/$file")
  case $file in
    other.xml) expect "$type" application/xml ;;
    *) expect "$type" application/x-vantrix-project ;;
  esac
done
for type in application/x-vantrix-project; do
  echo "\$ xdg-mime query default $type"
  expect "$(xdg-mime query default $type)" vantrix.desktop
done

# The preview as a file manager makes it: the thumbnailer's Exec line split into words, %i, %o and
# %s replaced by the file, the output and the size.
read -r -a words <<<"$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/vantrix.thumbnailer)"
command=()
for word in "${words[@]}"; do
  word=${word//%i/$folder/plant.vtlx}
  word=${word//%o/$folder/thumbnail.png}
  word=${word//%s/256}
  command+=("$word")
done
(cd "$folder" && time step "${command[@]}")
step file "$folder/thumbnail.png"
file "$folder/thumbnail.png" | grep -q "PNG image data, 256 x"
rm -rf "$folder"

remove
# Nothing of the package stays behind.
for path in /usr/bin/vantrix /usr/bin/vantrix-cli /etc/fonts/conf.d/65-vantrix-fonts.conf \
            /usr/share/applications/vantrix.desktop /usr/share/mime/packages/vantrix.xml; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "$path is left after removal" >&2
    exit 1
  fi
done
step dpkg -s vantrix 2>&1 | head -n 2 || true
echo "Installed, checked and removed $deb"

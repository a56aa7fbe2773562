#!/usr/bin/env bash
# Builds the Debian package into build/ (or $VANTRIX_BUILD_DIR) and checks it: lintian must find no
# error, the AppStream metainfo and the desktop entry inside it must validate.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh lintian appstream desktop-file-utils dpkg-dev fakeroot file
bash scripts/build.sh
BUILD_DIR="${VANTRIX_BUILD_DIR:-build}"
rm -f "$BUILD_DIR"/vantrix_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/vantrix_*.deb)

echo "lintian $deb"
lintian --fail-on error --display-info "$deb"

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
# No network here or in CI: the screenshots' addresses are checked for form, not fetched.
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$contents"/usr/share/applications/vantrix.desktop
echo "Package: $deb"

#!/usr/bin/env bash
# Installs what is missing, builds, and opens the bundled example project in the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VANTRIX_BUILD_DIR:-build}"
# The web engine of the information frame refuses its sandbox for root.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run this from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
exec "$BUILD_DIR/src/shell/vantrix" examples/plant.vtlx

#!/usr/bin/env bash
# Installs what is missing, builds, and opens the bundled example project in the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VANTRIX_BUILD_DIR:-build}"
exec "$BUILD_DIR/src/shell/vantrix" examples/plant.vtlx

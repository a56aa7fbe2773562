#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headlessly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VANTRIX_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headlessly: each test on its own through
# ctest, then each test program once more as a whole in shuffled order, so that a test leaving
# state behind for the next one fails. VANTRIX_SHUFFLE_SEED repeats an order (the seed is printed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VANTRIX_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"

seed="${VANTRIX_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
echo "Shuffled runs with seed $seed (VANTRIX_SHUFFLE_SEED=$seed repeats them)"
failed=()
for program in "$BUILD_DIR"/tests/vantrix_tests_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  if ! "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1; then
    failed+=("$(basename "$program")")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Failed in shuffled order (seed $seed): ${failed[*]}" >&2
  exit 1
fi

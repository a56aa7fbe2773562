#!/usr/bin/env bash
# Builds the project-loading fuzzer (clang, libFuzzer, address and undefined behaviour
# sanitizers) in build-fuzz and runs it for SECONDS seconds on a copy of the seed corpus.
# Usage: bench/run-fuzz.sh SECONDS [more libFuzzer options]
# Findings go to build-fuzz/fuzz-work/artifacts; the grown corpus stays in build-fuzz/fuzz-work/corpus.
set -euo pipefail
if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "Usage: $0 SECONDS [libFuzzer options]" >&2
    exit 2
fi
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
work=$build/fuzz-work

# The fuzzer needs clang and its runtime, which the normal build does not: on Debian,
# apt-get install clang libclang-rt-14-dev.
if ! command -v clang++ >/dev/null; then
    echo "$0: clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
fi
# Where builds share a machine, VANTRIX_BUILD_LOCK names the lock file they take turns on.
lock=()
if [[ -n ${VANTRIX_BUILD_LOCK:-} ]]; then
    lock=(flock "$VANTRIX_BUILD_LOCK")
fi
export CC=clang CXX=clang++
${lock[@]+"${lock[@]}"} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRIX_FUZZ=ON \
    -DVANTRIX_BUILD_GUI=OFF -DVANTRIX_BUILD_TESTS=OFF >/dev/null
${lock[@]+"${lock[@]}"} cmake --build "$build" --target vantrix-fuzz-load -j1

mkdir -p "$work/corpus" "$work/artifacts"
# A copy, so that the inputs the fuzzer adds never land in the source tree; earlier finds stay.
cp -n "$root"/bench/fuzz/corpus/* "$work/corpus/"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/bench/fuzz/lsan.supp}
exec "$build/bench/vantrix-fuzz-load" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=20 \
    -dict="$root/bench/fuzz/project.dict" -artifact_prefix="$work/artifacts/" \
    -print_final_stats=1 "$@" "$work/corpus"

#!/usr/bin/env bash
# Builds the save-file fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a bounded time on the seed corpus.
# Fails on any crash, sanitizer report or broken round trip.
#   tools/fuzz.sh [seconds=60] [build-dir=build-fuzz]
# Needs the packages clang and libclang-rt-dev (libFuzzer); nothing is installed here.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing (apt-get install clang libclang-rt-dev)" >&2; exit 2; }
done

# A build folder already set up for fuzzing (CI's sanitizer build is) is used as it is.
if ! grep -qs '^ROADLOOM_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DROADLOOM_SANITIZE=ON -DROADLOOM_FUZZ=ON -DROADLOOM_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target roadloom_profile_fuzz

# New inputs found in this run go to a scratch folder; the checked-in seeds stay as they are.
work="$build/fuzz-corpus"
mkdir -p "$work" "$build/fuzz-artifacts"
export ROADLOOM_ASSETS_DIR="$PWD/assets"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
"$build/roadloom_profile_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1 "$work" fuzz/corpus/profile

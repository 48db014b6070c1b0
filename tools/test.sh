#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Offscreen GL and silent audio.
# No test is retried: one that fails some of the time is a fault to find.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

# A skipped test fails the run unless it states one of these reasons, which a CI
# machine cannot meet. Anything else (a missing tool, font or GL) is set-up to fix.
allowed_skips=(
  "running as root, and setpriv cannot drop to an unprivileged user"
)

# Lists every skipped test of the last ctest run in $1 with its reason; fails on any
# reason not allowed above.
check_skips() {
  local log="$1/Testing/Temporary/LastTest.log" bad=0 name reason allowed a
  [ -f "$log" ] || { echo "no ctest log in $1" >&2; return 1; }
  while IFS=$'\t' read -r name reason; do
    allowed=0
    for a in "${allowed_skips[@]}"; do [ "$reason" = "$a" ] && allowed=1; done
    if [ $allowed = 1 ]; then
      echo "skipped: $name ($reason)"
    else
      echo "SKIPPED WITHOUT AN ALLOWED REASON: $name ($reason)" >&2
      bad=1
    fi
  done < <(awk '
    / Test: / && !out { name = $3; reason = "no reason stated"; skipped = 0 }
    /^Output:$/ { out = 1 }
    /^<end of output>$/ { out = 0 }
    out && take { reason = $0; take = 0 }
    out && /: Skipped$/ { take = 1 }
    !out && /^[^"]*[Ss]kip/ && !/ Test(ing)?: / { skipped = 1 }
    !out && / end time: / && skipped { print name "\t" reason; skipped = 0 }' "$log")
  return $bad
}

# A test that hangs fails after ten minutes instead of holding CI forever (the slowest
# take about a minute under the sanitizers).
timeout=600

# The install test's validators must be there, not skipped.
export ROADLOOM_REQUIRE_VALIDATORS=1
# With the phone's libmain.so, which a test loads the way the phone's activity does.
tools/setup.sh build -DROADLOOM_PHONE_LIBRARY=ON
# Every include points down the floors of docs/architecture.md.
tools/check-layers
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout $timeout
check_skips build
build/roadloom --headless --frames 600 --fixed-dt 0.0166667 --stats
# Ten minutes of play, reproducible: the report ends with the road and the run's distance.
# Without lessons: on a fresh profile the first one would hold the run frozen, waiting for a tap.
ROADLOOM_TUTORIAL=0 build/roadloom --headless --scene Game --frames 36000 --fixed-dt 0.0166667 --seed 1 --stats
# The web build in Debian's headless chromium: the page is built from Debian's sources (its
# libraries are built once per machine and cached), then played as a player would on a phone.
tools/web-test.sh
# Built with clang, so the same build also makes the libFuzzer targets run below, and, with
# warnings as errors, holds the game, the phone's libmain.so, the tests and the benchmarks to
# clang's warnings (the phone's NDK and Emscripten are clang). The benchmarks are built, not run.
CC=clang CXX=clang++ tools/setup.sh build-asan -DROADLOOM_SANITIZE=ON -DROADLOOM_FUZZ=ON -DROADLOOM_PHONE_LIBRARY=ON -DROADLOOM_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
# The leak checker's crash at exit is avoided at its cause in tests/test_environment.cpp.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout $timeout
check_skips build-asan
# Half a minute each of fuzzing the save file's way in and the sound clip decoder; any
# crash or sanitizer report fails the run.
tools/fuzz.sh 30 build-asan
tools/fuzz/run_clip_fuzz.sh 30 build-asan/clip-fuzz

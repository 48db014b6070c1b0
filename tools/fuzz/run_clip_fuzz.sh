#!/usr/bin/env bash
# Fuzzes the Ogg clip decoder with libFuzzer (clang) for a bounded time.
#   tools/fuzz/run_clip_fuzz.sh [seconds=60] [work dir=build-fuzz]
# The corpus starts from the game's own clips; crashes are left in the work dir.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
work=${2:-build-fuzz}
mkdir -p "$work/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -Isrc \
  $(pkg-config --cflags glm 2>/dev/null || true) -DGLM_FORCE_SILENT_WARNINGS -DGLM_ENABLE_EXPERIMENTAL \
  tools/fuzz/clip_decoder_fuzz.cpp tools/fuzz/fuzz_stubs.cpp src/platform/audio/audio_clip.cpp \
  $(pkg-config --libs vorbisfile vorbis ogg) -o "$work/clip_decoder_fuzz"
# Small seeds: the short clips (the music is too large to mutate usefully).
find assets/Audio/Clips -name '*.ogg' -size -40k -exec cp {} "$work/corpus/" \;
"$work/clip_decoder_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -timeout=10 \
  -artifact_prefix="$work/" "$work/corpus"

#!/usr/bin/env bash
# Writes an input script that steers at random: a thumb on the left or right half of a
# 540 x 960 screen for a random while, then a random pause, until frame FRAMES.
#   tools/random-steering.sh SEED FRAMES > steer.txt
#   build/roadloom --headless --scene Game --frames FRAMES --fixed-dt 0.0166667 --seed SEED --input-script steer.txt --stats
set -euo pipefail
if [ $# -ne 2 ] || ! [[ $1 =~ ^[0-9]+$ && $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SEED FRAMES" >&2
  exit 2
fi
awk -v seed="$1" -v frames="$2" 'BEGIN {
  srand(seed)
  print "# random steering, seed " seed
  f = 60
  while (f < frames) {
    hold = 10 + int(rand() * 140)
    x = rand() < 0.5 ? 100 : 440
    end = f + hold; if (end > frames) end = frames
    printf "touch %d %d %d 300\n", f, end, x
    f = end + 1 + int(rand() * 90)
  }
}'

#!/usr/bin/env bash
# Pictures of what a player passes through, on both graphics tiers, at a phone's 540 x 960:
# the menu, the garage, a run's start, nitro, a crash, the revive offer, the game over and a
# moment late in a long autopilot run. Offscreen, each in a scratch profile, at a fixed frame
# time, so the same build gives the same pictures.
#   tools/tour.sh [build-dir] [out-dir]      (defaults: build, build/tour)
# Writes NAME_Low.png and NAME_High.png; compare them with an older build's to see a change.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/tour}
[ -x "$build/roadloom" ] || { echo "tour.sh: no $build/roadloom (build it first: tools/setup.sh $build)" >&2; exit 2; }
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ROADLOOM_TUTORIAL=off
scripts=$(mktemp -d)
trap 'rm -rf "$scripts"' EXIT

shot() {  # <name> <frames> <tier> [args...]
  local data device="Mali-G57 MC2,4000,8"
  [ "$3" = High ] && device="Adreno (TM) 740,8000,8"
  data=$(mktemp -d)
  "$build/roadloom" --size 540x960 --fixed-dt 0.0166667 --data-dir "$data" --frames "$2" --device "$device" \
    --screenshot "$out/${1}_$3.png" "${@:4}" >/dev/null 2>&1 || echo "tour.sh: the run for $1 on $3 failed" >&2
  rm -rf "$data"
}

# Touches by frame, in pixels from the bottom left: the new profile's advertising question
# declined; then the garage, or play. Hands off, seed 1's car meets a barrier at frame 338;
# the revive offer is up by 520 and closes by itself into the game over. Nitro is the ring in
# the bottom right corner, held by a second finger.
printf 'touch 90 90 175 335\n' >"$scripts/menu.txt"
printf 'touch 90 90 175 335\ntouch 132 132 425 100\n' >"$scripts/garage.txt"
printf 'touch 90 90 175 335\ntouch 132 132 270 205\n' >"$scripts/play.txt"
printf 'touch 90 90 175 335\ntouch 132 132 270 205\ntouch 150 240 455 125 1\n' >"$scripts/nitro.txt"
for tier in Low High; do
  shot menu 130 $tier --seed 1 --input-script "$scripts/menu.txt" &
  shot garage 220 $tier --seed 1 --input-script "$scripts/garage.txt" &
  shot run_start 282 $tier --seed 1 --input-script "$scripts/play.txt" &
  shot crash 350 $tier --seed 1 --input-script "$scripts/play.txt" &
  shot revive 520 $tier --seed 1 --input-script "$scripts/play.txt" &
  shot gameover 1100 $tier --seed 1 --input-script "$scripts/play.txt" &
  shot nitro 236 $tier --seed 1 --car city_hatch --input-script "$scripts/nitro.txt" &
  shot top 20000 $tier --seed 2 --autopilot expert &
  wait
done
echo "tour.sh: pictures in $out"

#!/bin/sh
# Frame rate and CPU time per frame of the Game scene at each graphics level, side by
# side: in a window under Xvfb and offscreen, landscape and portrait, with the software
# rasteriser on two threads (a two-core phone or laptop) and on all cores.
#   tools/measure-render.sh [build-dir] [frames]
#   CPUS=12-14 tools/measure-render.sh ...   pins the two-thread rows to those processors
#                                           (the game's thread and two rasteriser threads)
# Needs Xvfb for the window rows (apt-get install xvfb); without it they are skipped.
# The tier is chosen the game's own way, from --device: a weak phone gets Low, a strong one High.
# Beside the frame rate: milliseconds from the process's start to its first frame (a warm
# shader cache after the first row) and the most memory it had resident.
set -eu

build=${1:-build}
frames=${2:-300}
exe="$build/roadloom"
[ -x "$exe" ] || { echo "measure-render: no $exe (build it first: tools/setup.sh $build)" >&2; exit 2; }
cores=$(nproc)
export ALSOFT_DRIVERS=null
cpus=${CPUS:-}
if [ -n "$cpus" ]; then
    command -v taskset >/dev/null 2>&1 || { echo "measure-render: CPUS needs taskset (util-linux)" >&2; exit 2; }
    # A bad list fails here, once, rather than as a failed row each time.
    taskset -c "$cpus" true || { echo "measure-render: taskset does not take CPUS=$cpus" >&2; exit 2; }
fi

xvfb_pid=
display=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
if command -v Xvfb >/dev/null 2>&1; then
    # The first free display number from :90 up.
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1920x1920x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    display=":$n"
    sleep 1
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "measure-render: Xvfb did not start; window rows skipped" >&2; xvfb_pid=; display=; }
else
    echo "measure-render: no Xvfb; window rows skipped" >&2
fi

# One run: prints "fps wall-ms cpu-ms level first-ms peak-mb" from the game's --stats report.
run() { # mode device size threads
    mode=$1 device=$2 size=$3 threads=$4
    set --
    [ -n "$cpus" ] && [ "$threads" = 2 ] && set -- taskset -c "$cpus"
    if [ "$mode" = window ]; then
        out=$(env -u SDL_VIDEODRIVER DISPLAY="$display" LP_NUM_THREADS="$threads" "$@" "$exe" --scene Game --size "$size" \
            --frames "$frames" --fixed-dt 0.0166667 --seed 1 --stats --device "$device" 2>&1) || true
    else
        out=$(SDL_VIDEODRIVER=offscreen LP_NUM_THREADS="$threads" "$@" "$exe" --scene Game --size "$size" \
            --frames "$frames" --fixed-dt 0.0166667 --seed 1 --stats --device "$device" 2>&1) || true
    fi
    echo "$out" | awk '
        /^frame rate:/ { fps = $3; wall = $5; cpu = $9 }
        /^quality level:/ { level = $3 }
        /^start-up and memory:/ { first = $7; peak = $13 }
        END { if (fps == "") print "failed - - - - -"; else printf "%s %s %s %s %s %s\n", fps, wall, cpu, level, first, peak }'
}

printf '%-9s %-5s %-9s %-7s %7s %9s %8s %9s %8s\n' mode level size threads fps wall-ms cpu-ms first-ms peak-MB
for mode in window offscreen; do
    [ "$mode" = window ] && [ -z "$display" ] && continue
    for device in "Mali-G57 MC2,4000,8" "Adreno (TM) 740,8000,8"; do
        for size in 1280x720 720x1280; do
            for threads in 2 "$cores"; do
                set -- $(run "$mode" "$device" "$size" "$threads")
                printf '%-9s %-5s %-9s %-7s %7s %9s %8s %9s %8s\n' "$mode" "$4" "$size" "$threads" "$1" "$2" "$3" "$5" "$6"
            done
        done
    done
done
echo "machine: $cores processors, load average $(cut -d' ' -f1-3 /proc/loadavg)${cpus:+, two-thread rows pinned to processors $cpus}"

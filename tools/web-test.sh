#!/usr/bin/env bash
# The web build in a real browser: builds the page (tools/web.sh) and the desktop game, takes
# the desktop's offscreen pictures and a recording of the same seeds, and runs
# tools/web/browser-test.cjs in Debian's headless chromium, which serves the page on
# 127.0.0.1 together with an analytics collector for it.
#   tools/web-test.sh [--long SECONDS]     (the autopilot part lasts SECONDS, 180 by default)
# Screenshots go to ${ROADLOOM_WEB_SHOTS:-build-web/shots}. Exits non-zero on any failure.
# ROADLOOM_WEB_GL=swiftshader draws WebGL with chromium's own rasteriser instead of Mesa's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
long=180
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=${2:?--long needs seconds}; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web-test.sh: unknown argument \"$1\"" >&2; exit 2 ;;
  esac
  shift
done
[[ "$long" =~ ^[0-9]+$ ]] || { echo "web-test.sh: --long needs a whole number of seconds" >&2; exit 2; }

cache=${ROADLOOM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/roadloom-web}
shots=${ROADLOOM_WEB_SHOTS:-$root/build-web/shots}
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
missing=()
# Chromium draws WebGL with Mesa's llvmpipe through EGL, as the desktop build does offscreen.
for p in chromium nodejs npm libegl1 libegl-mesa0 libgl1-mesa-dri; do dpkg -s "$p" >/dev/null 2>&1 || command -v "$p" >/dev/null || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The DevTools client, from npm, kept beside the library builds; it never fetches a browser.
npm_dir=$cache/npm
if [ ! -f "$npm_dir/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$npm_dir"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --prefix "$npm_dir" puppeteer-core@24 >/dev/null
fi

tools/web.sh
# The desktop build: its pictures and recording are what the browser is held against.
if [ ! -x build/roadloom ]; then tools/setup.sh build >/dev/null; else cmake --build build --target roadloom >/dev/null; fi

site=$root/build-web/site
refs=$root/build-web/reference
rm -rf "$refs" && mkdir -p "$refs" "$shots"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ROADLOOM_TUTORIAL=off
desktop() {  # <picture> <frames> [args...]: one offscreen run in a scratch profile
  local data
  data=$(mktemp -d)
  build/roadloom --size 540x960 --fixed-dt 0.0166667 --data-dir "$data" --frames "$2" \
    --screenshot "$refs/$1" "${@:3}" >/dev/null 2>&1 || { rm -rf "$data"; echo "web-test.sh: the desktop run for $1 failed" >&2; exit 1; }
  rm -rf "$data"
}
# The browser test's touches, by frame: the advertising question declined, play, and once the
# car has met its first barrier (frame 338, hands off) "no thanks" to the revive offer while its
# count still runs (it closes by itself five seconds after it opens).
cat >"$refs/play.txt" <<'SCRIPT'
touch 90 90 175 335
touch 132 132 270 205
touch 560 560 270 276
SCRIPT
desktop menu.png 90 --seed 1
desktop run.png 192 --seed 1 --input-script "$refs/play.txt"
desktop revive.png 520 --seed 1 --input-script "$refs/play.txt"
desktop gameover.png 700 --seed 1 --input-script "$refs/play.txt"
# A recording of the same touches on another seed, for the browser to replay.
desktop recording.png 3700 --seed 5 --input-script "$refs/play.txt" --record "$site/recording.txt"

NODE_PATH=$npm_dir/node_modules node tools/web/browser-test.cjs "$site" "$refs" "$shots" --long "$long"
echo "screenshots: $shots"

#!/usr/bin/env bash
# Builds the Debian package of the game with CPack, and with --try installs it on this
# machine, runs it from / (headless, then in a window under Xvfb), removes it and checks
# that nothing but the player's data folder is left.
#   tools/package.sh [--try] [build-dir]      (default build-dir: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

try=0
if [ "${1:-}" = --try ]; then try=1; shift; fi
build=${1:-build-package}

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
need() {  # installs the Debian packages dpkg does not know yet
  local missing=()
  for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
# dpkg-shlibdeps (dpkg-dev) and file declare the linked libraries; rsvg-convert draws the
# bitmap icons; the validators check the launcher and the metadata.
need dpkg-dev file librsvg2-bin desktop-file-utils appstream

# Only the game: no tests or benchmarks in a package build. The build type stays setup.sh's
# (-O2); CPack strips the line tables from the packaged executable.
tools/setup.sh "$build" -DROADLOOM_TESTS=OFF -DROADLOOM_BENCH=OFF
rm -f "$build"/roadloom_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/roadloom_*.deb)
desktop-file-validate packaging/org.roadloom.Roadloom.desktop
appstreamcli validate --no-net packaging/org.roadloom.Roadloom.metainfo.xml >/dev/null
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends
[ $try = 1 ] || exit 0

# ---- the round trip on this machine -----------------------------------------------------
if dpkg -s roadloom >/dev/null 2>&1; then
  echo "roadloom is installed already; remove it first (apt-get purge roadloom)" >&2
  exit 1
fi
need xvfb xauth
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# apt resolves the declared dependencies from the archive.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$(realpath "$deb")" >/dev/null
dpkg -L roadloom > "$scratch/files"
command -v roadloom | grep -qx /usr/bin/roadloom

# The player's data folder is SDL's preference path under XDG_DATA_HOME; keep it in scratch.
export XDG_DATA_HOME=$scratch/home-data
(cd / && env -u ROADLOOM_ASSETS_DIR ALSOFT_DRIVERS=null roadloom --headless --frames 600 --stats) > "$scratch/headless.log" 2>&1 ||
  { cat "$scratch/headless.log"; echo "the installed game failed headless" >&2; exit 1; }
if grep -E "Asset .*(not found|malformed)|cannot load clip" "$scratch/headless.log"; then
  echo "the installed game misses assets" >&2; exit 1
fi
head -3 "$scratch/headless.log"
# A window, under a virtual X server, with its picture kept for a look.
(cd / && env -u ROADLOOM_ASSETS_DIR -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null \
  xvfb-run -a -s "-screen 0 1280x720x24" roadloom --frames 300 --fixed-dt 0.0166667 --size 640x360 \
  --screenshot "$scratch/window.png") > "$scratch/window.log" 2>&1 ||
  { cat "$scratch/window.log"; echo "the installed game failed in a window" >&2; exit 1; }
[ -s "$scratch/window.png" ] || { echo "no picture from the window" >&2; exit 1; }
cp "$scratch/window.png" "$build/package-window.png"
echo "window: $build/package-window.png"

$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq roadloom >/dev/null
left=0
while read -r f; do
  [ -f "$f" ] && { echo "left behind: $f" >&2; left=1; }
done < "$scratch/files"
for d in /usr/share/roadloom /usr/bin/roadloom; do
  [ -e "$d" ] && { echo "left behind: $d" >&2; left=1; }
done
[ $left = 0 ] || exit 1
dpkg -s roadloom >/dev/null 2>&1 && { echo "roadloom is still known to dpkg" >&2; exit 1; }
echo "left behind: only the player's data folder:"
if [ -d "$XDG_DATA_HOME" ]; then
  find "$XDG_DATA_HOME" -mindepth 1 -maxdepth 3 | sed "s|^$XDG_DATA_HOME|\$XDG_DATA_HOME|"
else
  echo "  (nothing written)"
fi
echo "package round trip: ok"

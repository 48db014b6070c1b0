#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks it the way a user would meet it:
# the validators pass on the metadata, the game runs from / with its assets from the
# prefix, and it still does after the whole prefix is moved elsewhere.
#   packaging/check-install.sh <build-dir> [scratch-dir]
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=${2:-$(mktemp -d)}
rm -rf "$scratch/prefix" "$scratch/moved" "$scratch/data"
mkdir -p "$scratch"
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
p=$scratch/prefix
id=org.roadloom.Roadloom
for f in bin/roadloom "share/roadloom/Game Tuning.json" share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$p/$f" ] || fail "$f is not installed"
done

# The validators are optional on a developer machine and required in CI (ROADLOOM_REQUIRE_VALIDATORS=1).
for tool in desktop-file-validate appstreamcli; do
  if ! command -v $tool >/dev/null; then
    [ "${ROADLOOM_REQUIRE_VALIDATORS:-0}" = 1 ] && fail "$tool is missing"
    echo "check-install: $tool not found, skipped"
  fi
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$p/share/applications/$id.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" >/dev/null
fi

run() {  # runs an installed game from / with a scratch data folder, prints what it says
  (cd / && env -u ROADLOOM_ASSETS_DIR ROADLOOM_DATA_DIR="$scratch/data" \
    "$1/bin/roadloom" --headless --frames 120 --fixed-dt 0.0166667 --stats "${@:2}" 2>&1)
}
out=$(run "$p") || fail "the installed game failed: $out"
# Drawing and sound load more assets than a headless run: an offscreen window with silent audio.
out+=$(cd / && env -u ROADLOOM_ASSETS_DIR ROADLOOM_DATA_DIR="$scratch/data" SDL_VIDEODRIVER=offscreen \
  ALSOFT_DRIVERS=null "$p/bin/roadloom" --frames 60 --fixed-dt 0.0166667 2>&1) ||
  fail "the installed game failed offscreen: $out"
if grep -Eq "Asset .*(not found|malformed)|cannot load clip" <<<"$out"; then fail "the installed game misses assets: $out"; fi

# Moved as a whole, the game reads its assets from the new place, not from the old prefix or
# the source tree: a broken tuning file there must be the one it complains about.
mv "$p" "$scratch/moved"
printf '{' > "$scratch/moved/share/roadloom/Game Tuning.json"
# The Game scene reads the tuning; the menu, where the game starts, does not.
out=$(run "$scratch/moved" --scene Game) || fail "the moved game failed: $out"
grep -q "Asset $scratch/moved/share/roadloom/Game Tuning.json is malformed" <<<"$out" ||
  fail "the moved game did not read its assets from its own prefix: $out"
# ROADLOOM_ASSETS_DIR still overrides where the assets come from.
out=$(cd / && ROADLOOM_ASSETS_DIR="$scratch/none" ROADLOOM_DATA_DIR="$scratch/data" \
  "$scratch/moved/bin/roadloom" --headless --frames 1 2>&1) || fail "the game failed with ROADLOOM_ASSETS_DIR: $out"
grep -q "not found at $scratch/none/" <<<"$out" || fail "ROADLOOM_ASSETS_DIR was not used: $out"
echo "check-install: ok ($scratch)"

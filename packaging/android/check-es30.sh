#!/usr/bin/env bash
# Phones offer OpenGL ES 3.0 at least. Renders the game's scenes in a context that offers
# only ES 3.0 (Mesa told so by MESA_GLES_VERSION_OVERRIDE) and holds each picture against
# the one from the driver's usual context: anything beyond 3.0 that the game used without
# a fallback fails to compile or draw, and shows as errors or a different picture.
#   packaging/android/check-es30.sh <roadloom> <gles_probe> <scratch-dir>
set -euo pipefail
game=$1 probe=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null MESA_SHADER_CACHE_DISABLE=true
export ROADLOOM_DATA_DIR=$scratch/data
unset MESA_GLES_VERSION_OVERRIDE
fail() { echo "check-es30: $*" >&2; exit 1; }

# What ships: every GL entry point the game calls is one of OpenGL ES 3.0 (the Khronos
# header of 3.0, from libgles-dev, which libsdl2-dev brings), and every shader is GLSL ES 3.00.
gl3=${ROADLOOM_GLES3_HEADER:-/usr/include/GLES3/gl3.h}
[ -f "$gl3" ] || fail "$gl3 is missing (Debian package libgles-dev)"
grep -o 'GL_APIENTRY gl[A-Za-z0-9_]*' "$gl3" | sed 's/GL_APIENTRY //' | sort -u > "$scratch/es30-calls"
# Undefined in a position-independent executable, copied into its own data otherwise.
nm -D "$game" | grep -o 'epoxy_gl[A-Za-z0-9_]*' | sed 's/^epoxy_//' | grep -v '^gl_version$' |
  sort -u > "$scratch/game-calls"
[ -s "$scratch/game-calls" ] || fail "found no GL calls in $game"
beyond=$(comm -23 "$scratch/game-calls" "$scratch/es30-calls")
[ -z "$beyond" ] || fail "the game calls GL beyond ES 3.0: $beyond"
echo "GL calls: $(wc -l < "$scratch/game-calls"), all in ES 3.0"
versions=$(grep -a -o '#version [0-9]*[ a-z]*' "$game" | sed 's/ *$//' | sort -u)
[ -n "$versions" ] || fail "found no shaders in $game"
[ "$versions" = "#version 300 es" ] || fail "shaders beyond GLSL ES 3.00: $versions"

usual=$("$probe" version | head -1)
only30=$(MESA_GLES_VERSION_OVERRIDE=3.0 "$probe" version | head -1)
echo "usual context: $usual"
echo "ES 3.0 only:   $only30"
case "$only30" in "OpenGL ES 3.0"*) ;; *) fail "the driver did not limit the context to ES 3.0: $only30" ;; esac

for scene in Game RenderDemo UiDemo; do
  for mode in usual only30; do
    env_args=()
    [ $mode = only30 ] && env_args=(MESA_GLES_VERSION_OVERRIDE=3.0)
    log=$scratch/$scene-$mode.log
    rm -rf "$ROADLOOM_DATA_DIR"
    env "${env_args[@]}" "$game" --scene $scene --frames 90 --fixed-dt 0.0166667 --seed 1 --size 320x180 \
      --screenshot "$scratch/$scene-$mode.png" > "$log" 2>&1 || { cat "$log"; fail "$scene failed ($mode)"; }
    if grep -Ei "shader|GL error|program|not supported|OpenGL ES 3 context" "$log"; then
      fail "$scene reported graphics trouble ($mode)"
    fi
  done
  echo -n "$scene: "
  "$probe" compare "$scratch/$scene-usual.png" "$scratch/$scene-only30.png" ||
    fail "$scene looks different in an ES 3.0-only context (pictures in $scratch)"
done
echo "check-es30: ok"

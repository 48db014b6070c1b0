#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and run Roadloom, then configures
# and builds. Only packages that dpkg does not already know are installed.
#   tools/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libbullet-dev libopenal-dev libvorbis-dev libcurl4-openssl-dev
  libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev fonts-noto-core
  nlohmann-json3-dev libssl-dev libglm-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri
)
# Only the tests use these: pango-view behind ../shared/tools/text-reference (the text
# test's independent renderer), ICU (the reference for Persian number formats) and the
# openssl tool (the save format test); python3 runs the include check and the web test's server.
test_packages=(
  pango1.0-tools libicu-dev openssl python3
)
# The sanitizer build is made with clang so that it also builds the libFuzzer targets; the
# install test checks the launcher and metadata with the standard validators and renders
# the icon's sizes.
test_packages+=(
  clang libclang-rt-14-dev desktop-file-utils appstream librsvg2-bin
)
missing=()
for p in "${packages[@]}" "${test_packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${1:-build}
shift || true
# Line tables only (-g1): stack traces stay readable and the build stays quick on small machines.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"

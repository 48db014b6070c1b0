#!/usr/bin/env bash
# Builds the game for the web (WebAssembly on WebGL 2) into build-web/, and serves it.
#   tools/web.sh                      build; the page is build-web/site/
#   tools/web.sh --serve [PORT]       build, then serve the page on 127.0.0.1:PORT (8080)
#   tools/web.sh --serve [PORT] --host ADDR   serve on another address (0.0.0.0: the whole network)
#   tools/web.sh --libs-only          only build the libraries into the cache
# The libraries the game links (SDL2, Bullet, FreeType, HarfBuzz, FriBidi, libogg,
# libvorbis, OpenSSL's libcrypto) are built with Emscripten from Debian's source packages
# of the versions the desktop build uses, once per machine, in
# ${ROADLOOM_WEB_CACHE:-~/.cache/roadloom-web}/<name>-<version>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

serve=0 port=8080 host=127.0.0.1 libs_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --serve)
      serve=1
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port=$2; shift; fi ;;
    --host)
      [ $# -gt 1 ] || { echo "web.sh: --host needs an address" >&2; exit 2; }
      host=$2; shift ;;
    --libs-only) libs_only=1 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument \"$1\" (try --help)" >&2; exit 2 ;;
  esac
  shift
done
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then echo "web.sh: port $port is out of range" >&2; exit 2; fi

jobs=${ROADLOOM_WEB_JOBS:-$(nproc)}
cache=${ROADLOOM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/roadloom-web}
mkdir -p "$cache"

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
need_packages() {
  local missing=() p
  for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
# The -dev packages say which versions the desktop build links; the font is packed into the page.
need_packages emscripten dpkg-dev cmake ninja-build pkg-config python3 nlohmann-json3-dev libglm-dev libstb-dev \
  fonts-noto-core libsdl2-dev libbullet-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libogg-dev \
  libvorbis-dev libssl-dev

# Debian's node does not search Debian's module folder, where the optimizer's acorn lives.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Emscripten builds its system libraries on first use; a user who cannot write the
# system cache gets a copy of their own.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE=$cache/emscripten-cache
  [ -d "$EM_CACHE" ] || cp -r /usr/share/emscripten/cache "$EM_CACHE"
fi

# ---- Debian source packages ---------------------------------------------------------------
# apt-get source with an apt configuration of our own: deb-src entries derived from the
# machine's deb entries, lists kept in the cache. The system's apt setup is not touched.
apt_dir=$cache/apt
apt_conf=$apt_dir/apt.conf
setup_apt_sources() {
  [ -f "$apt_conf" ] && [ -n "$(ls -A "$apt_dir/lists" 2>/dev/null | grep -v '^partial$\|^lock$' || true)" ] && return 0
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  : >"$apt_dir/sources.list"
  local f
  # One-line entries: "deb [opts] URI suite comps" -> "deb-src ...".
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
  done
  # deb822 entries: every stanza whose Types include deb gets a deb-src twin.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      {
        n = split($0, lines, "\n"); out = ""; isdeb = 0; off = 0
        for (i = 1; i <= n; i++) {
          l = lines[i]
          if (l ~ /^#/) continue
          if (l ~ /^Types:/) { if (l ~ /[[:space:]]deb([[:space:]]|$)/) isdeb = 1; l = "Types: deb-src" }
          if (l ~ /^Enabled:[[:space:]]*no/) off = 1
          out = out l "\n"
        }
        if (isdeb && !off) printf "%s\n", out
      }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  cat >"$apt_conf" <<EOF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache::archives "$apt_dir/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOF
  # As root apt hands downloads to its _apt user, who cannot write into our cache.
  if [ "$(id -u)" = 0 ]; then echo 'APT::Sandbox::User "root";' >>"$apt_conf"; fi
  # A third-party repository without sources only warns; the source lookup below is what counts.
  APT_CONFIG=$apt_conf apt-get update -qq || echo "web.sh: apt-get update reported errors; going on with the lists it fetched" >&2
}

# The unpacked source of a Debian source package at a version, in $cache/src/; prints the folder.
fetch_source() {
  local src=$1 version=$2 dir=$cache/src/$1-$2
  if [ ! -f "$dir/.unpacked" ]; then
    setup_apt_sources
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && APT_CONFIG=$apt_conf apt-get source -qq "$src=$version" >&2)
    touch "$dir/.unpacked"
  fi
  local tree
  tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1)
  [ -n "$tree" ] || { echo "web.sh: apt-get source $src=$version left no source tree" >&2; exit 1; }
  echo "$tree"
}

# The Debian version of each binary package the desktop build links, whose source is built.
# Debian's archive keeps only the newest version of a package in each suite, so a machine
# that has not installed the latest security update has a version whose source can no
# longer be fetched. Then the version apt would install now is built, when it is the same
# upstream series (major.minor: security updates only bring fixes), and said once; across
# series the page and the desktop could behave differently, so that stops the build.
declare -A versions=()
series() { local v=${1#*:}; v=${v%-*}; sed -E 's/^([0-9]+\.[0-9]+).*/\1/' <<<"$v"; }
resolve_version() {
  local pkg=$1 installed candidate known src
  installed=$(dpkg-query -W -f='${source:Version}' "$pkg")
  src=$(source_of "$pkg")
  setup_apt_sources
  known=$(APT_CONFIG=$apt_conf apt-cache showsrc "$src" 2>/dev/null || true)
  if grep -qxF "Version: $installed" <<<"$known"; then
    versions[$pkg]=$installed
    return
  fi
  candidate=$(apt-cache policy "$pkg" | sed -n 's/^ *Candidate: *//p')
  if [ -z "$candidate" ] || ! grep -qxF "Version: $candidate" <<<"$known"; then
    echo "web.sh: the source package $src is not in the archives the machine's apt sources list (see" \
      "$apt_dir/sources.list*) at $installed, the installed $pkg, nor at ${candidate:-a newer version}" >&2
    exit 1
  fi
  if [ "$(series "$installed")" != "$(series "$candidate")" ]; then
    echo "web.sh: $pkg $installed is installed, but Debian's archive now has only $src $candidate, another release" \
      "series; the page would not match the desktop build. Upgrade it first: ${sudo:+$sudo }apt-get install --only-upgrade $pkg" >&2
    exit 1
  fi
  echo "web.sh: note: $pkg $installed (the desktop build's) has been replaced in Debian's archive by the update" \
    "$candidate, so the page is built from $src $candidate: the same $(series "$installed") series, with that update's" \
    "fixes. To build the desktop from the same version: ${sudo:+$sudo }apt-get install --only-upgrade $pkg" >&2
  versions[$pkg]=$candidate
}
version_of() { echo "${versions[$1]}"; }
source_of() { dpkg-query -W -f='${source:Package}' "$1"; }

export CFLAGS="-O2" CXXFLAGS="-O2"
# Configure scripts run the test programs they build under node; this Emscripten's output
# takes node's fetch for a browser's and cannot load its .wasm with it.
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
prefix_paths=()

# build_lib <dev package> <builder function>: runs the builder once per version, into
# $cache/<source>-<version>/ (the prefix with include/ and lib/).
build_lib() {
  local pkg=$1 builder=$2 src version out
  src=$(source_of "$pkg")
  version=$(version_of "$pkg")
  out=$cache/$src-$version
  prefix_paths+=("$out")
  [ -f "$out/.built" ] && return 0
  echo "building $src $version for WebAssembly"
  local tree log=$cache/$src-$version.log
  tree=$(fetch_source "$src" "$version")
  rm -rf "$out" "$tree/build-web"
  mkdir -p "$out"
  # The builder stops at its first failing command (errexit does not hold inside an if).
  local rc=0
  set +e
  (set -e; cd "$tree"; "$builder" "$out") >"$log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "web.sh: building $src $version failed; the whole log is $log" >&2
    exit 1
  fi
  touch "$out/.built"
}

emcmake_build() {  # <prefix> [cmake args...]: configure, build and install the cmake project here
  local out=$1; shift
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
    -DCMAKE_PREFIX_PATH="$(IFS=';'; echo "${prefix_paths[*]}")" -DCMAKE_FIND_ROOT_PATH="$(IFS=';'; echo "${prefix_paths[*]}")" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build build-web -j"$jobs"
  cmake --install build-web
}

build_sdl2() {
  emcmake_build "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}
autotools_build() {  # <prefix> [configure args...]
  local out=$1; shift
  emconfigure ./configure --prefix="$out" --disable-shared --enable-static "$@"
  emmake make -j"$jobs"
  emmake make install
}
build_ogg() {
  autotools_build "$1"
}
build_vorbis() {
  autotools_build "$1" --with-ogg="$cache/$(source_of libogg-dev)-$(version_of libogg-dev)" --disable-oggtest --disable-docs \
    --disable-examples
}
build_freetype() {
  emcmake_build "$1" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}
build_harfbuzz() {
  local ft=$cache/$(source_of libfreetype-dev)-$(version_of libfreetype-dev)
  emcmake_build "$1" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DFREETYPE_INCLUDE_DIRS="$ft/include/freetype2" \
    -DFREETYPE_LIBRARY="$ft/lib/libfreetype.a"
}
build_fribidi() {
  # Its tables are generated by programs that run during the build: those are built for
  # this machine with its own compiler.
  autotools_build "$1" --disable-docs CC_FOR_BUILD=cc
}
build_bullet() {
  emcmake_build "$1" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF \
    -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF
}
build_openssl() {
  # libcrypto only, portable C: no assembly, no threads, no shared objects or engines.
  # emconfigure sets CROSS_COMPILE=em, so the plain tool names become emcc, emar, emranlib.
  emconfigure ./Configure linux-generic32 --prefix="$1" --libdir=lib no-asm no-threads no-shared no-dso no-engine \
    no-afalgeng no-async no-tests no-ui-console no-secure-memory CC=cc AR=ar RANLIB=ranlib
  emmake make -j"$jobs" build_generated
  emmake make -j"$jobs" libcrypto.a
  mkdir -p "$1/lib" "$1/include"
  cp libcrypto.a "$1/lib/"
  cp -r include/openssl "$1/include/"
}

for pkg in libsdl2-dev libogg-dev libvorbis-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libbullet-dev libssl-dev; do
  resolve_version "$pkg"
done
build_lib libsdl2-dev build_sdl2
build_lib libogg-dev build_ogg
build_lib libvorbis-dev build_vorbis
build_lib libfreetype-dev build_freetype
build_lib libharfbuzz-dev build_harfbuzz
build_lib libfribidi-dev build_fribidi
build_lib libbullet-dev build_bullet
build_lib libssl-dev build_openssl
[ $libs_only = 1 ] && { echo "libraries: ${prefix_paths[*]}"; exit 0; }

# ---- The game --------------------------------------------------------------------------------
build=$root/build-web
site=$build/site
fonts=()
for family in "Noto Sans Arabic" "Noto Sans"; do
  file=/usr/share/fonts/truetype/noto/${family// /}-Regular.ttf
  [ -f "$file" ] || { echo "web.sh: the font $file is missing (Debian package fonts-noto-core)" >&2; exit 1; }
  fonts+=("$file")
done
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DROADLOOM_WEB_PREFIXES="$(IFS=';'; echo "${prefix_paths[*]}")" -DROADLOOM_WEB_FONTS="$(IFS=';'; echo "${fonts[*]}")" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$jobs" --target roadloom

rm -rf "$site"
mkdir -p "$site/fonts"
cp "$build/roadloom.js" "$build/roadloom.wasm" "$build/roadloom.data" "$site/"
cp "$build/index.html" "$site/index.html"
# The loading screen's own Persian font (the game's copy is inside roadloom.data).
cp "${fonts[0]}" "$site/fonts/"
raw=$(du -cb "$site"/* "$site"/fonts/* | tail -n1 | cut -f1)
gz=0
for f in "$site"/*.* "$site"/fonts/*; do gz=$((gz + $(gzip -9 -c "$f" | wc -c))); done
echo "page: $site ($((raw / 1024)) KiB, $((gz / 1024)) KiB gzipped)"

if [ $serve = 1 ]; then
  echo "serving http://$host:$port/ (Ctrl-C stops)"
  [ "$host" = 127.0.0.1 ] || echo "others on the network open http://<this machine's address>:$port/"
  exec python3 -m http.server "$port" --bind "$host" --directory "$site"
fi

#!/usr/bin/env bash
# Makes this Debian machine able to build and test both targets. Idempotent: installs only what
# is missing (as root), otherwise names what is missing and stops. Also builds libpng for the
# Windows target from Debian's own source package, once, into build/deps/win64.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/build/deps"

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev dpkg-dev python3
  libpng-dev zlib1g-dev libboost-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libsndfile1-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64 xvfb xauth
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libx11-dev libxext-dev libxtst-dev
  libcairo2-dev libebur128-dev
  nsis zip unzip
  lv2-dev liblilv-dev lilv-utils sordi jalv jackd2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: missing packages: ${missing[*]}" >&2
    echo "bootstrap: as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- libpng for Windows, from Debian's libpng1.6 source package --------------------------------
png_prefix="$deps/win64"
if [ -f "$png_prefix/lib/libpng16.a" ]; then
  exit 0
fi

src_root="$deps/src"
mkdir -p "$src_root"
src_dir=$(find "$src_root" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
if [ -z "$src_dir" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: libpng for Windows is not built yet; run this script once as root" >&2
    exit 1
  fi
  # A private apt state with source entries for the Debian suites this machine already uses;
  # the system's own apt configuration stays as it is.
  apt_dir="$deps/apt"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
  derive_sources() {  # $1 = 1 to keep security suites
    local keep_security=$1 f
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v keep="$keep_security" '
        function flush() {
          if (stanza != "" && debian && (keep == 1 || !security)) print stanza "\n"
          stanza = ""; debian = 0; security = 0
        }
        /^[[:space:]]*$/ { flush(); next }
        /^#/ { next }
        /^Types:/ { stanza = stanza "Types: deb-src\n"; next }
        /^Signed-By:.*debian-archive-keyring/ { debian = 1 }
        /^Suites:.*-security/ { security = 1 }
        /^URIs:.*debian-security/ { security = 1 }
        { stanza = stanza $0 "\n" }
        END { flush() }' "$f"
    done > "$apt_dir/sources.list.d/debian-src.sources"
    : > "$apt_dir/sources.list"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      grep -E '^deb[[:space:]]' "$f" | grep -i 'debian' |
        { if [ "$keep_security" = 1 ]; then cat; else grep -v -- '-security'; fi; } |
        sed 's/^deb /deb-src /' >> "$apt_dir/sources.list" || true
    done
  }
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
            -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
            -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
  fetch_source() {  # $1 = 1 to include the security suites
    derive_sources "$1"
    apt-get "${apt_opts[@]}" update -qq 2>/dev/null &&
      (cd "$src_root" && apt-get "${apt_opts[@]}" source -qq libpng1.6 >/dev/null 2>&1)
  }
  if ! fetch_source 1; then
    echo "bootstrap: the security suite has no source files for libpng1.6; using the other suites"
    rm -rf "$src_root"/libpng1.6[-_]*
    fetch_source 0
  fi
  src_dir=$(find "$src_root" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
fi

echo "bootstrap: building libpng for Windows from $(basename "$src_dir")"
rm -rf "$deps/libpng-build"
cmake -S "$src_dir" -B "$deps/libpng-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$png_prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
cmake --build "$deps/libpng-build" >/dev/null
cmake --install "$deps/libpng-build" >/dev/null
rm -rf "$deps/libpng-build"
echo "bootstrap: libpng for Windows installed in $png_prefix"

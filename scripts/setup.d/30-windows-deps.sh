#!/usr/bin/env bash
# Cross-builds the libraries velodeck.exe links (GLFW, libzip, curl with Schannel, fmt, FreeType,
# GoogleTest)
# from Debian 12's source packages into third_party/fetched/windows/prefix, and writes the Unicode
# tables the Windows build maps case with. Built once per machine: stamps name this script, the
# toolchain file and the table maker, so a re-run with none of them changed returns at once.
# Idempotent; runs as root (or through sudo) without a terminal.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
repo=$(cd "$(dirname "$0")/../.." && pwd)
root=$repo/third_party/fetched/windows
prefix=$root/prefix
toolchain=$repo/cmake/mingw-w64.cmake
stamp=$prefix/.stamp
key=$(cat "$0" "$toolchain" "$repo/cmake/windows/curl-checks.cmake" | sha256sum | cut -c1-16)
tables_maker=$repo/cmake/windows/make_unicode_tables.cpp
tables=$prefix/include/velodeck/unicode_tables.inc
tables_key=$(cat "$tables_maker" /usr/include/unicode/uvernum.h | sha256sum | cut -c1-16)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Case mapping and white space as the Linux build's ICU has them.
make_tables() {
  [ -f "$tables.stamp" ] && [ "$(cat "$tables.stamp")" = "$tables_key" ] && return 0
  mkdir -p "$(dirname "$tables")" "$root/build"
  g++ -std=c++20 -O1 -o "$root/build/make_unicode_tables" "$tables_maker" -licuuc
  "$root/build/make_unicode_tables" >"$tables.tmp"
  mv "$tables.tmp" "$tables"
  echo "$tables_key" >"$tables.stamp"
}

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
  make_tables
  exit 0
fi

started=$(date +%s)
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

# Source packages come from Debian 12's main archive; deb-src is not configured by default.
src_list=/etc/apt/sources.list.d/velodeck-bookworm-src.sources
if [ ! -f "$src_list" ]; then
  sudo_if_needed tee "$src_list" >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  sudo_if_needed apt-get update -q
fi

rm -rf "$root/src" "$root/build" "$prefix"
mkdir -p "$root/src" "$root/build" "$prefix"
cd "$root/src"
# The /bookworm suffix keeps to Debian 12's versions even where a newer suite's sources are listed.
sources=(glfw3/bookworm libzip/bookworm curl/bookworm fmtlib/bookworm freetype/bookworm)
if ! apt-get source -q "${sources[@]}" >"$root/src/fetch.log" 2>&1; then
  # The source list may be older than the entry: read it again once.
  sudo_if_needed apt-get update -q
  apt-get source -q "${sources[@]}" >"$root/src/fetch.log" 2>&1 || { cat "$root/src/fetch.log"; exit 1; }
fi

only_dir() { find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -n1; }

# One CMake project: configure, build, install into the prefix; its log kept in build/NAME.log.
build() {
  local name=$1 source=$2
  shift 2
  {
    cmake -S "$source" -B "$root/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
      cmake --build "$root/build/$name" -j "$jobs" &&
      cmake --install "$root/build/$name"
  } >"$root/build/$name.log" 2>&1 || { tail -n 60 "$root/build/$name.log"; echo "building $name for Windows failed"; return 1; }
}

zlib=(-DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a)

# curl takes the longest: start it first, build the rest beside it. Its configure checks come seeded.
build curl "$(only_dir 'curl-*')" -C "$repo/cmake/windows/curl-checks.cmake" -DPICKY_COMPILER=OFF \
  -DCURL_USE_SCHANNEL=ON -DHTTP_ONLY=ON -DBUILD_CURL_EXE=OFF \
  -DBUILD_TESTING=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF "${zlib[@]}" &
curl_pid=$!

build glfw "$(only_dir 'glfw3-*')" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
build libzip "$(only_dir 'libzip-*')" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
  "${zlib[@]}"
build fmt "$(only_dir 'fmtlib-*')" -DFMT_DOC=OFF -DFMT_TEST=OFF
# FreeType draws the colour emoji face, whose colour layers it reads itself: of its optional libraries
# only zlib, which the others link already (without it FreeType builds its own copy, whose names clash).
build freetype "$(only_dir 'freetype-*')" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON "${zlib[@]}"
build googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

wait "$curl_pid"
make_tables

echo "$key" >"$stamp"
echo "windows libraries built into $prefix in $(($(date +%s) - started)) s"

#!/usr/bin/env bash
# The test web server of the Windows build: the single header of cpp-httplib, taken from Debian 12's
# source package (Debian's own binary package splits it into a library built for Linux). Tests only;
# nothing of it goes into velodeck.exe. Kept apart from the prefix so that fetching it never rebuilds
# the libraries there. Idempotent; runs as root (or through sudo) without a terminal.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
repo=$(cd "$(dirname "$0")/../.." && pwd)
folder=$repo/third_party/fetched/windows/httplib
version=0.11.4

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

[ -f "$folder/httplib.h" ] && grep -q "CPPHTTPLIB_VERSION \"$version\"" "$folder/httplib.h" && exit 0

# 30-windows-deps.sh lists Debian 12's source archive.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! apt-get source -q --download-only cpp-httplib/bookworm >fetch.log 2>&1; then
  sudo_if_needed apt-get update -q
  apt-get source -q --download-only cpp-httplib/bookworm >fetch.log 2>&1 || { cat fetch.log; exit 1; }
fi
orig=$(ls cpp-httplib_*.orig.tar.* | head -n1)
tar -xf "$orig"
header=$(find . -maxdepth 2 -name httplib.h | head -n1)
[ -n "$header" ] || { echo "cpp-httplib's source has no httplib.h"; exit 1; }
grep -q "CPPHTTPLIB_VERSION \"$version\"" "$header" || { echo "cpp-httplib's source is not $version"; exit 1; }
mkdir -p "$folder"
cp "$header" "$folder/httplib.h.tmp"
cp "$(dirname "$header")/LICENSE" "$folder/LICENSE" 2>/dev/null || true
mv "$folder/httplib.h.tmp" "$folder/httplib.h"
echo "cpp-httplib $version's header is in $folder"

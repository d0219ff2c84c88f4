#!/usr/bin/env bash
# Fetches the Dear ImGui source tree the window is built from (1.90.1, for its input-event API) out of
# Debian's archive, checks it against a pinned digest, unpacks it into third_party/fetched/imgui and
# applies third_party/patches/imgui-*.patch to it in name order (fonts' glyph tables held in blocks, only
# where glyphs are; glyphs marked Colored drawn from a texture of their own). The tree's stamp names the
# patches' digest: a tree unpacked before a patch changed is made again.
# Only a source entry is added: binary packages keep coming from the machine's own release.
# Idempotent; runs as root (or through sudo) without a terminal.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
here=$(cd "$(dirname "$0")/../.." && pwd)
version=1.90.1+ds-1
upstream=1.90.1+ds
tarball=imgui_${upstream}.orig.tar.xz
sha256=ecce377df0f90b292f15dcbd83d438bddc162b2388c881132bde18c787572a1c
fetched=$here/third_party/fetched
dest=$fetched/imgui
patches=("$here"/third_party/patches/imgui-*.patch)
stamp="$version patches $(cat "${patches[@]}" | sha256sum | cut -d' ' -f1)"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ -f "$dest/.version" ] && [ "$(cat "$dest/.version")" = "$stamp" ]; then
  exit 0
fi

list=/etc/apt/sources.list.d/velodeck-trixie-src.sources
if [ ! -f "$list" ]; then
  sudo_if_needed tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  sudo_if_needed apt-get update -q
fi

mkdir -p "$fetched"
cd "$fetched"
if [ ! -f "$tarball" ] || ! echo "$sha256  $tarball" | sha256sum -c --quiet - 2>/dev/null; then
  rm -f "$tarball"
  if ! apt-get source --download-only -q "imgui=$version"; then
    # The source list may be older than the entry: read it again once.
    sudo_if_needed apt-get update -q
    apt-get source --download-only -q "imgui=$version"
  fi
fi
if ! echo "$sha256  $tarball" | sha256sum -c --quiet -; then
  echo "imgui: $tarball does not match the pinned digest" >&2
  exit 1
fi

rm -rf "$dest.tmp"
mkdir -p "$dest.tmp"
tar -xf "$tarball" -C "$dest.tmp" --strip-components=1
for p in "${patches[@]}"; do
  patch -s -p1 -d "$dest.tmp" --no-backup-if-mismatch < "$p"
done
echo "$stamp" > "$dest.tmp/.version"
rm -rf "$dest"
mv "$dest.tmp" "$dest"

#!/usr/bin/env bash
# Installs every Debian package Orvex needs to build, test and run (idempotent).
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libssl-dev libzstd-dev zstd nlohmann-json3-dev
  libcurl4-openssl-dev  # repair from a web server (the Linux build's HTTP)
  lighttpd lighttpd-mod-openssl  # the web server (and its TLS) the download tests run against
  googletest libgtest-dev libgmock-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine64 fonts-wine xvfb xauth fonts-noto-cjk imagemagick x11-utils
  libgnutls30 openssl coreutils python3 bc
  rhash time  # the verify benchmark's reference and its memory figure
  ccache      # rebuilds of the same sources in another checkout reuse the objects
  dpkg-dev xz-utils make  # source packages of the libraries the Windows build links statically
)

# Source packages come from the same Debian archives as the binary ones: a
# deb-src twin of each Debian entry of the machine, written once.
deb_src_list=/etc/apt/sources.list.d/orvex-deb-src.sources
source_entries_missing() {
  ! apt-cache showsrc libzstd 2>/dev/null | grep -q '^Package: libzstd'
}
write_source_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" != "$deb_src_list" ] && grep -qE 'debian\.org|debian-archive-keyring' "$f" || continue
    sed -e 's/^Types: deb$/Types: deb-src/' "$f"
    echo
  done >"$deb_src_list"
  if grep -qs '^deb .*debian' /etc/apt/sources.list; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"${deb_src_list%.sources}.list"
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

need_sources=false
source_entries_missing && need_sources=true

if [ ${#missing[@]} -ne 0 ] || $need_sources; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages or Debian source entries; run scripts/install-deps.sh as root" >&2
    [ ${#missing[@]} -eq 0 ] || echo "  (packages: ${missing[*]})" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  $need_sources && write_source_entries
  apt-get update -qq
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
fi

# The Windows build's statically linked libraries, built once and cached.
for library in zstd openssl; do
  "$(dirname "${BASH_SOURCE[0]}")/mingw-deps.sh" "$library" >/dev/null
done

#!/usr/bin/env bash
# Installs every Debian package Orvex needs to build, test and run (idempotent).
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libssl-dev libzstd-dev zstd nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine64 fonts-wine xvfb xauth fonts-noto-cjk imagemagick x11-utils
  libgnutls30 openssl coreutils python3 bc
  rhash time  # the verify benchmark's reference and its memory figure
  ccache      # rebuilds of the same sources in another checkout reuse the objects
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages; run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null

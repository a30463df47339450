#!/usr/bin/env bash
# Builds a library that the Windows build links statically but that Debian
# ships only as source for MinGW-w64: the source package of the release (the
# same version as the Linux build's library where the archive still serves
# it), fetched with `apt-get source`, cross-compiled once and cached by version
# and recipe outside the work tree, so that other checkouts and CI clones of
# the same machine reuse it. Prints the install prefix (include/, lib/).
#   scripts/mingw-deps.sh zstd|openssl
# ORVEX_DEPS_DIR puts the cache elsewhere (default ~/.cache/orvex-deps).
set -euo pipefail

cache="${ORVEX_DEPS_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/orvex-deps}"
host=x86_64-w64-mingw32
jobs="$(nproc)"

say() { echo "mingw-deps: $*" >&2; }

# The versions of a source package that apt knows, the one the Linux build's
# binary package came from first, then the newest.
candidate_versions() {
  local source="$1" binary="$2"
  dpkg-query -W -f='${source:Version}\n' "$binary" 2>/dev/null || true
  apt-cache showsrc "$source" 2>/dev/null | sed -n 's/^Version: //p' | sort -r -V
}

# Fetches and unpacks the source package into $cache/src/NAME-VERSION (once)
# and prints that folder. A version whose files the archive no longer serves
# is passed over for the next.
fetch_source() {
  local source="$1" binary="$2" version folder download versions
  versions="$(candidate_versions "$source" "$binary" | awk '!seen[$0]++')"
  # A version fetched before serves without asking the archive again.
  while read -r version; do
    folder="$cache/src/$source-$version"
    if [ -n "$version" ] && [ -f "$folder/.unpacked" ]; then echo "$folder"; return 0; fi
  done <<<"$versions"
  while read -r version; do
    [ -n "$version" ] || continue
    folder="$cache/src/$source-$version"
    download="$(mktemp -d "$cache/src/.download-XXXXXX")"
    if (cd "$download" && apt-get source --download-only -qq "$source=$version" >/dev/null 2>&1); then
      rm -rf "$folder"
      # apt has checked the files against the archive's signed index; the
      # .dsc's own signature needs a keyring the machine may lack.
      dpkg-source --no-check -x "$download"/*.dsc "$folder" >/dev/null
      rm -rf "$download"
      touch "$folder/.unpacked"
      echo "$folder"
      return 0
    fi
    rm -rf "$download"
    say "the archive does not serve $source $version; trying the next version"
  done <<<"$versions"
  say "cannot fetch the source package $source: run scripts/install-deps.sh as root (it enables Debian's source entries)"
  return 1
}

# Zstandard's lib/ through its own Makefile: the static library and its headers.
build_zstd() {
  local src="$1" prefix="$2"
  make -C "$src/lib" -j"$jobs" libzstd.a CC="$host-gcc-posix" AR="$host-ar" \
    ZSTD_LIB_DICTBUILDER=0 ZSTD_LIB_DEPRECATED=0 >"$prefix.log" 2>&1
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$src/lib/zstd.h" "$src/lib/zstd_errors.h" "$prefix/include/"
  cp "$src/lib/libzstd.a" "$prefix/lib/"
  make -C "$src/lib" clean >/dev/null 2>&1 || true
}

# OpenSSL's libcrypto cut down to the digests, MACs, KDFs, AES and the random
# source the program uses, built outside the source tree. Its perlasm emits
# the SHA-extension, AVX2 and AES-NI code paths for MinGW itself (chosen at run
# time by the CPU's features), so no assembler beyond binutils is needed.
build_openssl() {
  local src="$1" prefix="$2" build="$2.build"
  rm -rf "$build"
  mkdir -p "$build" "$prefix/include/openssl" "$prefix/lib"
  (
    cd "$build"
    "$src/Configure" mingw64 --cross-compile-prefix="$host-" CC=gcc-posix \
      no-shared no-module no-legacy no-engine no-deprecated no-tests no-dso no-ssl no-tls no-dtls no-sock \
      no-ui-console no-afalgeng no-aria no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-cms no-comp \
      no-ct no-des no-dh no-dsa no-ec no-ec2m no-idea no-md4 no-mdc2 no-ocb no-ocsp no-poly1305 no-rc2 no-rc4 \
      no-rmd160 no-scrypt no-seed no-siphash no-siv no-sm2 no-sm3 no-sm4 no-srp no-srtp no-ts no-whirlpool \
      no-cmp no-rfc3779 no-async no-autoload-config no-err no-filenames no-dgram no-psk no-ktls
    make -j"$jobs" build_generated libcrypto.a
  ) >"$prefix.log" 2>&1
  # The public headers: the source tree's, then those the build generated.
  cp "$src"/include/openssl/*.h "$build"/include/openssl/*.h "$prefix/include/openssl/"
  cp "$build/libcrypto.a" "$prefix/lib/"
  rm -rf "$build"
}

name="${1:?usage: mingw-deps.sh zstd|openssl}"
case "$name" in
  zstd) source_package=libzstd binary_package=libzstd-dev ;;
  openssl) source_package=openssl binary_package=libssl-dev ;;
  *) say "unknown library: $name"; exit 2 ;;
esac

mkdir -p "$cache/src" "$cache/mingw64"
# One builder at a time: parallel configures wait for the first.
exec 9>"$cache/.lock"
flock 9

src="$(fetch_source "$source_package" "$binary_package")"
version="${src##*/$source_package-}"
# The recipe's own text is part of the key: a changed recipe builds anew.
recipe="$(declare -f "build_$name" | sha256sum | cut -c1-12)"
prefix="$cache/mingw64/$name-$version-$recipe"
if [ ! -f "$prefix/.built" ]; then
  say "building $name $version for $host (once; cached in $prefix)"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  start=$SECONDS
  # A recipe runs with errexit off (it is tested here), so what it made is
  # checked as well.
  if ! "build_$name" "$src" "$prefix" || ! compgen -G "$prefix/lib/*.a" >/dev/null; then
    say "building $name failed; see $prefix.log"
    tail -20 "$prefix.log" >&2 || true
    rm -rf "$prefix"
    exit 1
  fi
  echo "$version" >"$prefix/version"
  touch "$prefix/.built"
  say "built $name $version in $((SECONDS - start)) s"
fi
echo "$prefix"

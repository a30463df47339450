#!/usr/bin/env bash
# Makes the seed corpus of pack_fuzz: small packs of every version, plain and
# encrypted with every flag combination, password "fuzz". The encrypted seeds
# must be made with the target's one-iteration key derivation, so this takes
# the qpk_weak_kdf of a build tree, never the real qpk.
# Usage: make-pack-corpus.sh BUILD_DIR/tests/fuzz/qpk_weak_kdf
set -euo pipefail
qpk=$(realpath "$1")
if ! "$qpk" --version | grep -q "weak key derivation"; then
  echo "$qpk is not qpk_weak_kdf: its encrypted seeds would not open in pack_fuzz" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/corpus/pack"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/root/lang"
rm -f "$out"/*.qpk
printf '[Config]\r\nFontSize=9\r\n' >"$work/root/Orvex_config_u.txt"
printf 'NStartMenu.caption=Start\r\n' >"$work/root/lang/Orvex_gui_u.txt"
printf 'hidden' >"$work/root/secret.txt"
: >"$work/root/empty.bin"
export QPK_PASSWORD=fuzz
seed() { local name=$1; shift; "$qpk" create "$out/$name.qpk" "$@" "$work/root" >/dev/null; }
seed v1-plain --version 1
seed v1-encrypted-zstd --version 1 --encrypt --compress=1
seed v2-plain-zstd --version 2 --compress=19
seed v2-encrypted --version 2 --encrypt
seed v2-encrypted-index-zstd --version 2 --encrypt --encrypt-index --compress
seed v3-plain-unlisted --version 3 --unlisted secret.txt --compress
seed v3-plain-zstd-levels --version 3 --compress=-5
# Version 3: all 16 combinations of the flags that act with Encrypted, half of
# them compressed and a third with an Unlisted entry, spread across the flags.
flags=(--encrypt-index --file-mac --encrypt-counts --keystream)
tags=(index mac counts keystream)
for combo in $(seq 0 15); do
  args=(--version 3 --encrypt) name=v3-encrypted
  for bit in 0 1 2 3; do
    if (( combo >> bit & 1 )); then args+=("${flags[bit]}"); name+="-${tags[bit]}"; fi
  done
  (( (combo ^ combo >> 1 ^ combo >> 2 ^ combo >> 3) & 1 )) && { args+=(--compress); name+=-zstd; }
  (( combo % 3 == 0 )) && { args+=(--unlisted secret.txt); name+=-unlisted; }
  seed "$name" "${args[@]}"
done
ls -l "$out"

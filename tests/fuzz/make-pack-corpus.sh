#!/usr/bin/env bash
# Makes the seed corpus of pack_fuzz with the qpk tool: small packs of every
# version, password "fuzz" (the fuzz target gives it to version 1 only, see
# there). Usage: make-pack-corpus.sh QPK
set -euo pipefail
qpk=$(realpath "$1")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/corpus/pack"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/root/lang"
printf '[Config]\r\nFontSize=9\r\n' >"$work/root/Orvex_config_u.txt"
printf 'NStartMenu.caption=Start\r\n' >"$work/root/lang/Orvex_gui_u.txt"
printf 'hidden' >"$work/root/secret.txt"
: >"$work/root/empty.bin"
export QPK_PASSWORD=fuzz
seed() { local name=$1; shift; "$qpk" create "$out/$name.qpk" "$@" "$work/root" >/dev/null; }
seed v1-plain --version 1
seed v1-encrypted-zstd --version 1 --encrypt --compress=1
seed v2-plain-zstd --version 2 --compress=19
seed v3-plain-unlisted --version 3 --unlisted secret.txt --compress
seed v3-plain-zstd-levels --version 3 --compress=-5
ls -l "$out"

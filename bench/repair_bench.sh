#!/usr/bin/env bash
# Repair benchmark, all source files in the page cache: 1 GiB in 16 files put
# back into an empty folder by `orvex repair` (a) from a folder, against `cp`
# of the same files followed by `sha256sum` of the copies (and the same with
# each copy flushed to disk, as repair flushes before it replaces a file), and
# (b) from a compressed version 3 pack, against `qpk extract` of that pack
# and against `zstd -d` of the same files compressed alike followed by
# `sha256sum`; (c) the peak memory of repairs from packs whose entries are
# 64 MiB and 1 GiB (/usr/bin/time), which stays flat in the entry's size.
# Every command starts by removing what the previous one wrote, and the disk
# is synced (untimed) before each.
# Usage: repair_bench.sh ORVEX QPK DATA_DIR [RUNS]
set -euo pipefail
orvex=$1 qpk=$2 data=$3 runs=${4:-3}
mkdir -p "$data"
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

# 16 files of 64 MiB that compress to about three quarters (base64 text of
# random bytes), so the pack's entries take real decoding.
src="$data/source"
if [ ! -f "$src/f16.dat" ]; then
  mkdir -p "$src"
  for i in $(seq 16); do
    (head -c $((48 * 1024 * 1024)) /dev/urandom | base64 -w 76 || true) | head -c $((64 * 1024 * 1024)) >"$src/f$i.dat"
  done
fi
[ -f "$data/list.txt" ] || "$orvex" make "$src" -o "$data/list.txt" >/dev/null
[ -f "$data/source.qpk" ] || "$qpk" create "$data/source.qpk" --version 3 --compress=3 "$src" >/dev/null
if [ ! -f "$data/zst/f16.dat.zst" ]; then
  mkdir -p "$data/zst"
  zstd -q -3 --output-dir-flat "$data/zst" "$src"/*
fi
# The same gigabyte as one entry.
one="$data/one"
if [ ! -f "$data/one.qpk" ]; then
  mkdir -p "$one" && cat "$src"/* >"$one/all.dat"
  "$orvex" make "$one" -o "$data/one-list.txt" >/dev/null
  "$qpk" create "$data/one.qpk" --version 3 --compress=3 "$one" >/dev/null
fi
cat "$src"/* "$data/source.qpk" "$data/zst"/* >/dev/null

game="$data/game" copy="$data/copy" out="$data/out"
settle=sync
fresh() { echo "rm -rf '$1' && mkdir -p '$1'"; }
repair_from() { echo "$(fresh "$game") && '$orvex' repair '$data/list.txt' --base '$game' --from '$1'"; }
best_in_turn \
  "$(repair_from "$src")" \
  "rm -rf '$copy' && cp -r '$src' '$copy' && sha256sum '$copy'/* >/dev/null" \
  "rm -rf '$copy' && cp -r '$src' '$copy' && sync '$copy'/* && sha256sum '$copy'/* >/dev/null" \
  "$(repair_from "$data/source.qpk")" \
  "rm -rf '$out' && '$qpk' extract '$data/source.qpk' '$out'" \
  "rm -rf '$out' && mkdir -p '$out' && zstd -d -q --output-dir-flat '$out' '$data/zst'/* && sha256sum '$out'/* >/dev/null"
report orvex "(a) 1 GiB from a folder" "${best[0]}" "cp + sha256sum" "${best[1]}"
report orvex "(a) 1 GiB from a folder" "${best[0]}" "cp+sync+sha256" "${best[2]}"
report orvex "(b) 1 GiB from a pack" "${best[3]}" "qpk extract" "${best[4]}"
report orvex "(b) 1 GiB from a pack" "${best[3]}" "cp + sha256sum" "${best[1]}"
report orvex "(b) 1 GiB from a pack" "${best[3]}" "zstd -d + sha256" "${best[5]}"

# The repair must have put every file back.
"$orvex" verify "$data/list.txt" --base "$game" >/dev/null || { echo "repair left files broken" >&2; exit 1; }
# (c) Peak resident memory of a repair from a pack, by entry size.
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
rm -rf "$game" && mkdir -p "$game"
printf '%-22s %-16s %8s MiB\n' "(c) peak memory" "64 MiB entries" \
  "$(($(peak_kib "$orvex" repair "$data/list.txt" --base "$game" --from "$data/source.qpk") / 1024))"
"$orvex" verify "$data/list.txt" --base "$game" >/dev/null || { echo "repair left files broken" >&2; exit 1; }
rm -rf "$game" && mkdir -p "$game"
printf '%-22s %-16s %8s MiB\n' "(c) peak memory" "one 1 GiB entry" \
  "$(($(peak_kib "$orvex" repair "$data/one-list.txt" --base "$game" --from "$data/one.qpk") / 1024))"
"$orvex" verify "$data/one-list.txt" --base "$game" >/dev/null || { echo "repair left the 1 GiB file broken" >&2; exit 1; }

rm -rf "$game" "$copy" "$out"

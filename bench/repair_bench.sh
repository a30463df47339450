#!/usr/bin/env bash
# Repair benchmark, all source files in the page cache: 1 GiB in 16 files put
# back into an empty folder by `orvex repair` (a) from a folder, against `cp`
# of the same files followed by `sha256sum` of the copies (and the same with
# each copy flushed to disk, as repair flushes before it replaces a file), and
# (b) from a compressed version 3 pack, against `qpk extract` of that pack.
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
cat "$src"/* "$data/source.qpk" >/dev/null

game="$data/game" copy="$data/copy" out="$data/out"
settle=sync
fresh() { echo "rm -rf '$1' && mkdir -p '$1'"; }
repair_from() { echo "$(fresh "$game") && '$orvex' repair '$data/list.txt' --base '$game' --from '$1'"; }
best_in_turn \
  "$(repair_from "$src")" \
  "rm -rf '$copy' && cp -r '$src' '$copy' && sha256sum '$copy'/* >/dev/null" \
  "rm -rf '$copy' && cp -r '$src' '$copy' && sync '$copy'/* && sha256sum '$copy'/* >/dev/null" \
  "$(repair_from "$data/source.qpk")" \
  "rm -rf '$out' && '$qpk' extract '$data/source.qpk' '$out'"
report orvex "(a) 1 GiB from a folder" "${best[0]}" "cp + sha256sum" "${best[1]}"
report orvex "(a) 1 GiB from a folder" "${best[0]}" "cp+sync+sha256" "${best[2]}"
report orvex "(b) 1 GiB from a pack" "${best[3]}" "qpk extract" "${best[4]}"
report orvex "(b) 1 GiB from a pack" "${best[3]}" "cp + sha256sum" "${best[1]}"

# The repair must have put every file back.
"$orvex" verify "$data/list.txt" --base "$game" >/dev/null || { echo "repair left files broken" >&2; exit 1; }
rm -rf "$game" "$copy" "$out"

#!/usr/bin/env bash
# Repair benchmark, all source files in the page cache: 1 GiB in 16 files put
# back into an empty folder by `orvex repair` (a) from a folder, against `cp`
# of the same files followed by `sha256sum` of the copies (and the same with
# each copy flushed to disk, as repair flushes before it replaces a file), and
# (b) from a compressed version 3 pack, against `qpk extract` of that pack
# and against `zstd -d` of the same files compressed alike followed by
# `sha256sum`; (c) the peak memory of repairs from packs whose entries are
# 64 MiB and 1 GiB (/usr/bin/time), which stays flat in the entry's size.
# (d) A tree of about 16,000 small files (~180 MB in 550 folders) put back
# whole from a folder, against `cp -r` + `sync` + `sha256sum -c`, and (e)
# from a compressed pack, against `qpk extract` and against `zstd -d` of the
# same files compressed one by one followed by `sha256sum -c`; (f) 1 GiB in
# one file from a folder, against `cp` + `sync` + `sha256sum`. (g) A tree of
# 16,000 files (~180 MB in 1,500 folders) put back whole from a folder with
# its list in folder order and going round the folders (d00/../file00000,
# d00/../file00001 in the next folder, ...), each against `cp -r` + `sync` +
# `sha256sum -c`: the order must not change the cost.
# Every command starts by removing what the previous one wrote, and the disk
# is synced (untimed) before each.
# Usage: repair_bench.sh ORVEX QPK DATA_DIR [RUNS] [CASES]
# CASES: the letters of the cases to run, all unless given (e.g. g).
set -euo pipefail
orvex=$1 qpk=$2 data=$3 runs=${4:-3} cases=${5:-abcdefg}
mkdir -p "$data"
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

wants() { [[ "$cases" =~ [$1] ]]; }

game="$data/game" copy="$data/copy" out="$data/out"
settle=sync
fresh() { echo "rm -rf '$1' && mkdir -p '$1'"; }

if wants abcdef; then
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

fi
if wants abc; then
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


fi
if wants def; then
# (d), (e): the many-file tree.
tree="$data/tree"
if [ ! -f "$data/tree.done" ]; then
  small_file_tree "$tree"
  touch "$data/tree.done"
fi
[ -f "$data/tree-list.txt" ] || "$orvex" make "$tree" --recursive -o "$data/tree-list.txt" >/dev/null
[ -f "$data/tree.qpk" ] || "$qpk" create "$data/tree.qpk" --version 3 --compress=3 "$tree" >/dev/null
[ -f "$data/tree.sums" ] || (cd "$tree" && find . -type f | sort | xargs sha256sum) >"$data/tree.sums"
if [ ! -f "$data/tree-zst.done" ]; then
  rm -rf "$data/tree-zst"
  (cd "$tree" && zstd -q -3 -r . --output-dir-mirror "$data/tree-zst")
  touch "$data/tree-zst.done"
fi
find "$tree" "$data/tree-zst" -type f -exec cat {} + >/dev/null
cat "$data/tree.qpk" "$one/all.dat" >/dev/null
printf '(d/e) %s files, %s MiB\n' "$(wc -l <"$data/tree.sums")" "$(($(du -sk "$tree" | cut -f1) / 1024))"
repair_tree() { echo "$(fresh "$game") && '$orvex' repair '$data/tree-list.txt' --base '$game' --from '$1'"; }
unzst="cd '$data/tree-zst' && zstd -d -q -r . --output-dir-mirror '$out'"
best_in_turn \
  "$(repair_tree "$tree")" \
  "rm -rf '$copy' && cp -r '$tree' '$copy' && sync && cd '$copy' && sha256sum -c --quiet '$data/tree.sums'" \
  "$(repair_tree "$data/tree.qpk")" \
  "rm -rf '$out' && '$qpk' extract '$data/tree.qpk' '$out'" \
  "rm -rf '$out' && mkdir -p '$out' && $unzst && sync && cd '$out' && sha256sum -c --quiet '$data/tree.sums'" \
  "$(fresh "$game") && '$orvex' repair '$data/one-list.txt' --base '$game' --from '$one'" \
  "rm -rf '$copy' && mkdir -p '$copy' && cp '$one/all.dat' '$copy/' && sync && sha256sum '$copy/all.dat' >/dev/null"
report orvex "(d) 16k from a folder" "${best[0]}" "cp+sync+sha -c" "${best[1]}"
report orvex "(e) 16k from a pack" "${best[2]}" "qpk extract" "${best[3]}"
report orvex "(e) 16k from a pack" "${best[2]}" "zstd -d+sha -c" "${best[4]}"
report "qpk extract" "(e) 16k extract" "${best[3]}" "zstd -d+sha -c" "${best[4]}"
report orvex "(f) 1 GiB, one file" "${best[5]}" "cp+sync+sha256" "${best[6]}"
rm -rf "$game" && mkdir -p "$game"
"$orvex" repair "$data/tree-list.txt" --base "$game" --from "$data/tree.qpk" >/dev/null ||
  { echo "repair left tree files broken" >&2; exit 1; }
diff -r "$tree" "$game" >/dev/null || { echo "the repaired tree differs" >&2; exit 1; }

fi
if wants g; then
# (g) The same number of files over 1,500 folders, listed in two orders.
wide="$data/wide"
if [ ! -f "$data/wide.done" ]; then
  rm -rf "$wide"
  python3 - "$wide" <<'PY'
import os, sys
root = sys.argv[1]
folders = ["d%02d/e%02d/f%02d" % (a, b, c) for a in range(10) for b in range(15) for c in range(10)]
for i in range(16000):
    folder = os.path.join(root, folders[i % len(folders)])
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%05d.dat" % i), "wb") as f:
        f.write(os.urandom(2000 + (i * 7919) % 19 * 1000))
PY
  touch "$data/wide.done"
fi
[ -f "$data/wide-list.txt" ] || "$orvex" make "$wide" --recursive -o "$data/wide-list.txt" >/dev/null
# The file numbers go round the folders: sorted by them, the list does too.
[ -f "$data/wide-round.txt" ] || python3 - "$data/wide-list.txt" "$data/wide-round.txt" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8-sig").read().splitlines()
lines.sort(key=lambda line: int(re.search(r"file(\d+)", line).group(1)))
open(sys.argv[2], "w", encoding="utf-8-sig", newline="\r\n").write("\n".join(lines) + "\n")
PY
[ -f "$data/wide.sums" ] || (cd "$wide" && find . -type f | sort | xargs sha256sum) >"$data/wide.sums"
find "$wide" -type f -exec cat {} + >/dev/null
printf '(g) %s files, %s MiB, %s folders\n' "$(wc -l <"$data/wide.sums")" \
  "$(($(du -sk "$wide" | cut -f1) / 1024))" "$(find "$wide" -mindepth 3 -type d | wc -l)"
repair_wide() { echo "$(fresh "$game") && '$orvex' repair '$1' --base '$game' --from '$wide'"; }
# Both orders write the same folder: the tree the last command left goes
# untimed, or a round's first command would be the only one that does not
# pay for removing 16,000 files.
settle="rm -rf '$game' '$copy' && sync"
best_in_turn \
  "$(repair_wide "$data/wide-list.txt")" \
  "$(repair_wide "$data/wide-round.txt")" \
  "rm -rf '$copy' && cp -r '$wide' '$copy' && sync && cd '$copy' && sha256sum -c --quiet '$data/wide.sums'"
settle=sync
report orvex "(g) folder order" "${best[0]}" "cp+sync+sha -c" "${best[2]}"
report orvex "(g) round robin" "${best[1]}" "cp+sync+sha -c" "${best[2]}"
rm -rf "$game" && mkdir -p "$game"
"$orvex" repair "$data/wide-round.txt" --base "$game" --from "$wide" >/dev/null ||
  { echo "repair left wide tree files broken" >&2; exit 1; }
diff -r "$wide" "$game" >/dev/null || { echo "the repaired wide tree differs" >&2; exit 1; }

fi
rm -rf "$game" "$copy" "$out"

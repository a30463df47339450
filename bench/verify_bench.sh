#!/usr/bin/env bash
# Compares `orvex verify` (on one thread and on one per processor) with
# `rhash -c`, `sha256sum -c` and `openssl dgst -sha256` on the same files, all
# in the page cache: (a) one 1 GiB file, (b) 20,000 files of 4 KiB.
# Targets: (a) --jobs 1 within openssl's time, the default no slower than
# --jobs 1; (b) --jobs 1 at most 0.8x and the default at most 0.5x rhash -c.
# rhash is told the algorithm (--sha256): left to guess from 64 hex digits it
# computes every 256-bit digest it knows.
# Usage: verify_bench.sh ORVEX DATA_DIR [RUNS]
set -euo pipefail
orvex=$1 data=$2 runs=${3:-3}
mkdir -p "$data"
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

lists_for() {  # DIR: writes DIR/orvex.txt and DIR/sha256sum.txt for every file under DIR/files
  local dir=$1
  (cd "$dir/files" && find . -type f | sed 's|^\./||' | sort | xargs -d '\n' sha256sum) > "$dir/sha256sum.txt"
  sed -E 's/^([0-9a-f]{64})  (.*)$/\2=\1/' "$dir/sha256sum.txt" > "$dir/orvex.txt"
}

warm() { find "$1/files" -type f -exec cat {} + > /dev/null; }

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

compare() {  # NAME DIR [openssl]: every tool on DIR's files in turn, with ratios
  local name=$1 dir=$2
  local commands=(
    "'$orvex' verify '$dir/orvex.txt' --base '$dir/files' --jobs 1"
    "'$orvex' verify '$dir/orvex.txt' --base '$dir/files'"
    "cd '$dir/files' && rhash --sha256 -c --skip-ok '$dir/sha256sum.txt'"
    "cd '$dir/files' && sha256sum -c --quiet '$dir/sha256sum.txt'"
  )
  [ "${3:-}" = openssl ] && commands+=("openssl dgst -sha256 '$dir/files/big.bin'")
  best_in_turn "${commands[@]}"
  local t1=${best[0]} tn=${best[1]} trhash=${best[2]} tsum=${best[3]}
  report "orvex --jobs 1" "$name" "$t1" "rhash -c" "$trhash"
  report "orvex (default)" "$name" "$tn" "rhash -c" "$trhash"
  report "orvex (default)" "$name" "$tn" "orvex --jobs 1" "$t1"
  report "orvex --jobs 1" "$name" "$t1" "sha256sum -c" "$tsum"
  if [ "${3:-}" = openssl ]; then
    report "orvex --jobs 1" "$name" "$t1" "openssl dgst" "${best[4]}"
    report "orvex (default)" "$name" "$tn" "openssl dgst" "${best[4]}"
  fi
  printf '%-22s peak memory: --jobs 1 %s KiB, default %s KiB\n' "$name" \
    "$(peak_kib "$orvex" verify "$dir/orvex.txt" --base "$dir/files" --jobs 1)" \
    "$(peak_kib "$orvex" verify "$dir/orvex.txt" --base "$dir/files")"
}

echo "processors: $(nproc); best of $runs rounds, the tools taking turns in each"

# (a) one 1 GiB file
big="$data/big"
if [ ! -f "$big/files/big.bin" ]; then
  mkdir -p "$big/files"
  head -c $((1024 * 1024 * 1024)) /dev/urandom > "$big/files/big.bin"
  lists_for "$big"
fi
warm "$big"
compare "(a) 1 GiB file" "$big" openssl

# (b) 20,000 files of 4 KiB
small="$data/small"
if [ ! -d "$small/files" ]; then
  mkdir -p "$small/files"
  for d in $(seq 0 99); do
    mkdir -p "$small/files/d$d"
    for f in $(seq 0 199); do head -c 4096 /dev/urandom > "$small/files/d$d/f$f.bin"; done
  done
  lists_for "$small"
fi
warm "$small"
compare "(b) 20,000 x 4 KiB" "$small"

#!/usr/bin/env bash
# Compares `orvex verify` with `sha256sum -c` and `openssl dgst -sha256` on the
# same files, all in the page cache: (a) one 1 GiB file, (b) 20,000 files of 4 KiB.
# Targets: (a) within 10% of openssl; (b) faster than sha256sum -c.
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

# (a) one 1 GiB file
big="$data/big"
if [ ! -f "$big/files/big.bin" ]; then
  mkdir -p "$big/files"
  head -c $((1024 * 1024 * 1024)) /dev/urandom > "$big/files/big.bin"
  lists_for "$big"
fi
warm "$big"
t_orvex=$(best_of "$orvex" verify "$big/orvex.txt" --base "$big/files")
t_openssl=$(best_of openssl dgst -sha256 "$big/files/big.bin")
t_sum=$(best_of bash -c "cd '$big/files' && sha256sum -c --quiet '$big/sha256sum.txt'")
report orvex "(a) 1 GiB file" "$t_orvex" "openssl dgst" "$t_openssl"
report orvex "(a) 1 GiB file" "$t_orvex" "sha256sum -c" "$t_sum"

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
t_orvex=$(best_of "$orvex" verify "$small/orvex.txt" --base "$small/files")
t_sum=$(best_of bash -c "cd '$small/files' && sha256sum -c --quiet '$small/sha256sum.txt'")
report orvex "(b) 20,000 x 4 KiB" "$t_orvex" "sha256sum -c" "$t_sum"

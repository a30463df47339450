#!/usr/bin/env bash
# Pack reader benchmarks, all files in the page cache:
# (a) opening an encrypted version 3 pack (`qpk list`, dominated by PBKDF2 with
#     500000 iterations) against `openssl kdf` PBKDF2 with the same parameters;
# (b) reading a 256 MiB compressed entry of an encrypted version 3 pack (GCM and
#     the keystream layer; `qpk cat`) against `zstd -d` of the same frame
#     data, reported with and without the open measured in (a).
# Usage: pack_bench.sh QPK DATA_DIR [RUNS]
set -euo pipefail
qpk=$1 data=$2 runs=${3:-3}
mkdir -p "$data"
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"
export QPK_PASSWORD="bench password"

# A 256 MiB entry that compresses like text (about 4:1 at level 3).
src="$data/files"
if [ ! -f "$src/big.txt" ]; then
  mkdir -p "$src"
  (seq -f 'line %.0f of the benchmark entry, with some words to compress' 1 8000000 || true) | head -c $((256 * 1024 * 1024)) >"$src/big.txt"
fi
[ -f "$data/big.qpk" ] || "$qpk" create "$data/big.qpk" --version 3 --encrypt --encrypt-index --keystream \
  --compress=3 "$src" >/dev/null
[ -f "$data/big.txt.zst" ] || zstd -q -3 -f "$src/big.txt" -o "$data/big.txt.zst"
if [ ! -f "$data/small.qpk" ]; then
  printf 'small\n' >"$data/small.txt"
  "$qpk" create "$data/small.qpk" --version 3 --encrypt --encrypt-index --file-mac --encrypt-counts --keystream \
    "$data/small.txt" >/dev/null
fi
cat "$data"/*.qpk "$data/big.txt.zst" >/dev/null

# (a) open: PBKDF2-HMAC-SHA256, 500000 iterations, 64 bytes. The password bytes
# differ (UTF-16LE plus the pepper) but the cost does not depend on them.
t_open=$(best_of "$qpk" list "$data/small.qpk")
t_kdf=$(best_of openssl kdf -keylen 64 -kdfopt digest:SHA256 -kdfopt "pass:$QPK_PASSWORD" \
  -kdfopt hexsalt:000102030405060708090a0b0c0d0e0f -kdfopt iter:500000 PBKDF2)
report qpk "(a) open encrypted v3 pack" "$t_open" "openssl kdf" "$t_kdf"

# (b) read the 256 MiB entry whole.
t_cat=$(best_of bash -c "'$qpk' cat '$data/big.qpk' big.txt >/dev/null")
t_zstd=$(best_of bash -c "zstd -q -d -c '$data/big.txt.zst' >/dev/null")
t_read=$(echo "$t_cat - $t_open" | bc -l)
report qpk "(b) 256 MiB entry, open + read" "$t_cat" "zstd -d" "$t_zstd"
report qpk "(b) 256 MiB entry, read only" "$t_read" "zstd -d" "$t_zstd"
printf '    read throughput: %.0f MiB/s (zstd -d: %.0f MiB/s)\n' "$(echo "256 / $t_read" | bc -l)" \
  "$(echo "256 / $t_zstd" | bc -l)"

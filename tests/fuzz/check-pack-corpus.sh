#!/usr/bin/env bash
# Checks that every seed of pack_fuzz opens with the seeds' password ("fuzz")
# and reads whole, with the qpk that shares the target's key derivation.
# Usage: check-pack-corpus.sh QPK_WEAK_KDF CORPUS_DIR
set -euo pipefail
qpk=$1 corpus=$2
export QPK_PASSWORD=fuzz
seeds=0 failed=0
for seed in "$corpus"/*.qpk; do
  seeds=$((seeds + 1))
  if ! "$qpk" check "$seed" >/dev/null; then
    echo "seed does not open and read whole: $seed" >&2
    failed=$((failed + 1))
  fi
done
echo "$seeds seeds checked, $failed failed"
[ "$seeds" -gt 0 ] && [ "$failed" -eq 0 ]

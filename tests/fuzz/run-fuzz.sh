#!/usr/bin/env bash
# Runs one libFuzzer target for a fixed time, starting from the committed corpus.
# Usage: run-fuzz.sh FUZZER CORPUS_DIR WORK_DIR SECONDS
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work"
cp -r "$corpus"/. "$work"/ 2>/dev/null || true
exec "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix="$work/crash-" "$work"

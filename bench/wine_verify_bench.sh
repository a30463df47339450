#!/usr/bin/env bash
# `orvex.exe verify` under Wine against the Linux build's `orvex verify` on the
# same files with the same --jobs: 1 GiB in 8 files, all in the page cache.
# Both hash with libcrypto's SHA-256, so Wine should cost little beyond its
# start-up.
# Target: the Windows build under Wine at most 1.3x the Linux build.
# Usage: wine_verify_bench.sh ORVEX_EXE NATIVE_ORVEX DATA_DIR [RUNS] [JOBS]
set -euo pipefail
exe=$1 native=$2 data=$3 runs=${4:-3} jobs=${5:-$(nproc)}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/bench_common.sh"
if [ ! -x "$native" ]; then
  echo "no Linux build's orvex at $native: build the linux-release preset first" >&2
  exit 2
fi

if [ ! -f "$data/list.txt" ]; then
  mkdir -p "$data/files"
  for i in $(seq 0 7); do head -c $((128 * 1024 * 1024)) /dev/urandom > "$data/files/part$i.bin"; done
  (cd "$data/files" && sha256sum part*.bin | sed -E 's/^([0-9a-f]{64})  (.*)$/\2=\1/') > "$data/list.txt"
fi
cat "$data"/files/* > /dev/null
windows_path() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }

commands=(
  "'$here/../scripts/wine-run.sh' '$exe' verify '$(windows_path "$data/list.txt")' --base '$(windows_path "$data/files")' --jobs $jobs"
  "'$native' verify '$data/list.txt' --base '$data/files' --jobs $jobs"
)
# A run that does not find every file OK measures nothing.
for command in "${commands[@]}"; do
  bash -c "$command" >/dev/null || { echo "not every file verified OK: $command" >&2; exit 1; }
done

echo "processors: $(nproc); --jobs $jobs; best of $runs rounds, the two taking turns in each"
best_in_turn "${commands[@]}"
report "orvex.exe under Wine" "1 GiB in 8 files" "${best[0]}" "orvex (Linux)" "${best[1]}"

# The same runs' own elapsed time (the report's), which leaves out Wine's
# start-up: what is left of the gap is the hashing itself.
elapsed() { bash -c "$1 --json -" | sed -n 's/.*"elapsedSeconds": *\([0-9.]*\).*/\1/p'; }
report "orvex.exe under Wine" "hashing only" "$(elapsed "${commands[0]}")" "orvex (Linux)" "$(elapsed "${commands[1]}")"

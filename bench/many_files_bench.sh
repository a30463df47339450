#!/usr/bin/env bash
# `orvex verify` on installs of many small files against `sha256sum -c` and
# `rhash -c`: 300,000 and 1,000,000 empty files in 1,000 folders, made here and
# removed after. Time (best of RUNS, the tools taking turns) and peak memory.
# Target: orvex's peak memory at most 64 MiB whatever the number of files.
# Usage: many_files_bench.sh ORVEX DATA_DIR [RUNS] [COUNTS...]
set -euo pipefail
orvex=$1 data=$2 runs=${3:-3}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/bench_common.sh"
source "$here/many_files_common.sh"
many_files_counts "$@"
trap 'rm -rf "$data"' EXIT

echo "processors: $(nproc); best of $runs rounds, the tools taking turns in each"
for count in "${counts[@]}"; do
  dir="$data/$count"
  make_many_files "$dir" "$count"
  name="$count empty files"
  commands=(
    "'$orvex' verify '$dir/orvex.txt' --base '$dir/files'"
    "cd '$dir/files' && sha256sum -c --quiet '$dir/sha256sum.txt'"
    "cd '$dir/files' && rhash --sha256 -c --skip-ok '$dir/sha256sum.txt'"
  )
  bash -c "${commands[0]}" >/dev/null || { echo "not every file verified OK" >&2; exit 1; }
  best_in_turn "${commands[@]}"
  report "orvex verify" "$name" "${best[0]}" "sha256sum -c" "${best[1]}"
  report "orvex verify" "$name" "${best[0]}" "rhash -c" "${best[2]}"
  printf '%-22s peak memory: orvex %s KiB, sha256sum -c %s KiB, rhash -c %s KiB\n' "$name" \
    "$(peak_kib "$orvex" verify "$dir/orvex.txt" --base "$dir/files")" \
    "$(cd "$dir/files" && peak_kib sha256sum -c --quiet "$dir/sha256sum.txt")" \
    "$(cd "$dir/files" && peak_kib rhash --sha256 -c --skip-ok "$dir/sha256sum.txt")"
  rm -rf "$dir"
done

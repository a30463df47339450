#!/usr/bin/env bash
# The window's verify run on installs of many small files against
# `orvex.exe verify`, both under Wine: 300,000 and 1,000,000 empty files in
# 1,000 folders, made here and removed after, with ShowOkFiles on, so that the
# window's log gets a line for every file. Time (best of RUNS) and peak memory
# (the largest process of each run: the program, not Wine's server).
# Target: the window's run at most 1.3x the console's whole run; the window's
# memory at most 200 bytes per file over its idle size.
# Usage: window_many_files_bench.sh BUILD_DIR DATA_DIR [RUNS] [COUNTS...]
set -euo pipefail
build=$1 data=$2 runs=${3:-3}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/bench_common.sh"
source "$here/many_files_common.sh"
many_files_counts "$@"
scripts="$here/../scripts"
trap 'rm -rf "$data"' EXIT
windows_path() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }

echo "best of $runs runs each"
for count in "${counts[@]}"; do
  dir="$data/$count"
  make_many_files "$dir" "$count"
  # The window's program folder is the files' folder.
  mv "$dir/orvex.txt" "$dir/files/Orvex_filelist.qpk"
  printf '[App]\r\nShowOkFiles=1\r\n' > "$dir/files/Orvex.dat"
  console=("$scripts/wine-run.sh" "$build/src/cli/orvex.exe" verify "$(windows_path "$dir/files/Orvex_filelist.qpk")")
  window=("$scripts/wine-gui-run.sh" "$build/bench/window_run_bench.exe" "$(windows_path "$dir/files")")
  t_console=$(best_of "${console[@]}")
  t_window=""
  for _ in $(seq "$runs"); do
    t=$("${window[@]}" | cut -d' ' -f1)
    if [ -z "$t_window" ] || [ "$(echo "$t < $t_window" | bc -l)" = 1 ]; then t_window=$t; fi
  done
  report window "$count empty files under Wine" "$t_window" "orvex.exe verify" "$t_console"
  printf '%-22s peak memory: window %s KiB, orvex.exe verify %s KiB\n' "$count files" \
    "$(peak_kib "${window[@]}")" "$(peak_kib "${console[@]}")"
  rm -rf "$dir"
done

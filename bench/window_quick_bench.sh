#!/usr/bin/env bash
# The window's Tools > Quick check against its full run (Start), the Windows
# build under Wine: 16,000 files of 64 KiB, nothing changed since the last
# full read, all in the page cache. Target: the quick check at most 0.1x.
# Usage: window_quick_bench.sh BUILD_DIR DATA_DIR [RUNS]
set -euo pipefail
build=$1 data=$2 runs=${3:-3}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/bench_common.sh"
scripts="$here/../scripts"

if [ ! -f "$data/Orvex_filelist.qpk" ]; then
  random_files "$data/files" 16000 65536
  (cd "$data" && find files -type f | sort | xargs -d '\n' sha256sum | sed -E 's/^([0-9a-f]{64})  (.*)$/\2=\1/') \
    > "$data/Orvex_filelist.qpk"
fi
find "$data/files" -type f -exec cat {} + > /dev/null
windows_path() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }
folder=$(windows_path "$data")
window() { "$scripts/wine-gui-run.sh" "$build/bench/window_run_bench.exe" "$folder" "$@" | cut -d' ' -f1; }

sleep 3  # past the racy window; then the record made and settled
window quick > /dev/null
window quick > /dev/null
t_full="" t_quick=""
for _ in $(seq "$runs"); do
  t=$(window)
  if [ -z "$t_full" ] || [ "$(echo "$t < $t_full" | bc -l)" = 1 ]; then t_full=$t; fi
  t=$(window quick)
  if [ -z "$t_quick" ] || [ "$(echo "$t < $t_quick" | bc -l)" = 1 ]; then t_quick=$t; fi
done
report "Quick check" "16,000 x 64 KiB, window under Wine" "$t_quick" "Start (full)" "$t_full"

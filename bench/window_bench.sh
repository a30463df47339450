#!/usr/bin/env bash
# The window's verify run against the console's, both the Windows build under
# Wine (whose SHA-256 is slower than the Linux build's, so only runs under
# Wine are compared): 20,000 files of 4 KiB, all in the page cache, with
# ShowOkFiles on, so that the window's log gets a line for every file.
# Target: the window's run (Start to the run's end handled) at most 1.5x the
# console's whole `orvex.exe verify`.
# Usage: window_bench.sh BUILD_DIR DATA_DIR [RUNS]
set -euo pipefail
build=$1 data=$2 runs=${3:-3}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/bench_common.sh"
scripts="$here/../scripts"

if [ ! -f "$data/Orvex_filelist.qpk" ]; then
  mkdir -p "$data/files"
  for i in $(seq 0 19999); do head -c 4096 /dev/urandom > "$data/files/$i.bin"; done
  (cd "$data" && find files -type f | sort | xargs -d '\n' sha256sum | sed -E 's/^([0-9a-f]{64})  (.*)$/\2=\1/') \
    > "$data/Orvex_filelist.qpk"
fi
printf '[App]\r\nShowOkFiles=1\r\n' > "$data/Orvex.dat"
cat "$data"/files/* > /dev/null
windows_path() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }

t_console=$(best_of "$scripts/wine-run.sh" "$build/src/cli/orvex.exe" verify "$(windows_path "$data/Orvex_filelist.qpk")")
t_window=""
for _ in $(seq "$runs"); do
  t=$("$scripts/wine-gui-run.sh" "$build/bench/window_run_bench.exe" "$(windows_path "$data")" | cut -d' ' -f1)
  if [ -z "$t_window" ] || [ "$(echo "$t < $t_window" | bc -l)" = 1 ]; then t_window=$t; fi
done
report window "20,000 files of 4 KiB under Wine" "$t_window" "orvex.exe verify" "$t_console"

#!/usr/bin/env bash
# The window's verify run on two hashing threads against one, both the Windows
# build under Wine: 1 GiB in 8 files of 128 MiB, all in the page cache. Each
# run is the window's own (Start to the run's end handled), with HashThreads
# in the program folder's Orvex_config_u.txt choosing the threads.
# Target: two threads at most 0.6x the time of one (on a machine with at
# least two free processors).
# Usage: window_threads_bench.sh BUILD_DIR DATA_DIR [RUNS]
set -euo pipefail
build=$1 data=$2 runs=${3:-3}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/bench_common.sh"
scripts="$here/../scripts"

if [ ! -f "$data/Orvex_filelist.qpk" ]; then
  mkdir -p "$data/files"
  for i in $(seq 0 7); do head -c $((128 << 20)) /dev/urandom > "$data/files/$i.bin"; done
  (cd "$data" && find files -type f | sort | xargs -d '\n' sha256sum | sed -E 's/^([0-9a-f]{64})  (.*)$/\2=\1/') \
    > "$data/Orvex_filelist.qpk.new"
  mv "$data/Orvex_filelist.qpk.new" "$data/Orvex_filelist.qpk"
fi
cat "$data"/files/* > /dev/null
windows_path() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }

window_run() {  # THREADS: the window's run time in seconds
  printf '[default]\r\nHashThreads=%s\r\n' "$1" > "$data/Orvex_config_u.txt"
  "$scripts/wine-gui-run.sh" "$build/bench/window_run_bench.exe" "$(windows_path "$data")" | cut -d' ' -f1
}

# One run of each per round, so that a machine whose speed drifts treats both alike.
one="" two=""
for _ in $(seq "$runs"); do
  t=$(window_run 1)
  if [ -z "$one" ] || [ "$(echo "$t < $one" | bc -l)" = 1 ]; then one=$t; fi
  t=$(window_run 2)
  if [ -z "$two" ] || [ "$(echo "$t < $two" | bc -l)" = 1 ]; then two=$t; fi
done
rm -f "$data/Orvex_config_u.txt"
echo "load average before the last run: $(cut -d' ' -f1-3 /proc/loadavg)"
report window "1 GiB in 8 files under Wine" "$two" "one thread" "$one"

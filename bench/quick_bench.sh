#!/usr/bin/env bash
# `orvex verify --quick` against the full `orvex verify` of the same install,
# nothing changed since the last full read, every file in the page cache:
# (a) 16,000 files of 64 KiB, (b) 100,000 files of 16 KiB.
# Target: --quick at most 0.1x the full verify in both.
# Usage: quick_bench.sh ORVEX DATA_DIR [RUNS]
set -euo pipefail
orvex=$1 data=$2 runs=${3:-3}
mkdir -p "$data"
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"
# The record goes to the bench's own cache folder, not the user's.
export XDG_CACHE_HOME="$data/cache"

make_install() {  # DIR COUNT SIZE: COUNT random files of SIZE bytes in 100 folders, and their list
  local dir=$1 count=$2 size=$3
  [ -f "$dir/Orvex_filelist.qpk" ] && return
  random_files "$dir/files" "$count" "$size"
  "$orvex" make "$dir/files" --recursive -o "$dir/Orvex_filelist.qpk" > /dev/null
}

compare() {  # NAME DIR
  local name=$1 dir=$2
  find "$dir/files" -type f -exec cat {} + > /dev/null
  # Past the racy window, then one full read on record and one to settle it.
  sleep 3
  "$orvex" verify "$dir/Orvex_filelist.qpk" --base "$dir/files" --quick > /dev/null 2>&1 || true
  "$orvex" verify "$dir/Orvex_filelist.qpk" --base "$dir/files" --quick 2>/dev/null | tail -1
  best_in_turn "'$orvex' verify '$dir/Orvex_filelist.qpk' --base '$dir/files'" \
               "'$orvex' verify '$dir/Orvex_filelist.qpk' --base '$dir/files' --quick"
  report "orvex --quick" "$name" "${best[1]}" "orvex verify" "${best[0]}"
}

echo "processors: $(nproc); best of $runs rounds, the two taking turns in each"
make_install "$data/16k" 16000 65536
compare "(a) 16,000 x 64 KiB" "$data/16k"
make_install "$data/100k" 100000 16384
compare "(b) 100,000 x 16 KiB" "$data/100k"

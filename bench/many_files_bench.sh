#!/usr/bin/env bash
# `orvex verify` on installs of many small files against `sha256sum -c` and
# `rhash -c`: 300,000 and 1,000,000 empty files in 1,000 folders, made here and
# removed after. Time (best of RUNS, the tools taking turns) and peak memory.
# Target: orvex's peak memory at most 64 MiB whatever the number of files.
# Then `orvex repair` on the same list: every file OK, and one file in a
# hundred missing, put back from a folder that holds only those (time of one
# run and peak memory).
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
  # One listed file in a hundred taken away, kept empty in the source.
  python3 - "$dir" <<'PY'
import os, sys
root = sys.argv[1]
with open(os.path.join(root, "orvex.txt")) as listed, open(os.path.join(root, "missing.txt"), "w") as missing:
    for number, line in enumerate(listed):
        if number % 100 == 0:
            missing.write(line.split("=")[0] + "\n")
PY
  repair=("$orvex" repair "$dir/orvex.txt" --base "$dir/files" --from "$dir/source")
  mkdir -p "$dir/source"
  printf '%-22s orvex repair, all OK: %8.3f s, peak memory %s KiB\n' "$name" "$(time_once "${repair[@]}")" \
    "$(peak_kib "${repair[@]}")"
  take_missing() {
    python3 - "$dir" <<'PY'
import os, sys
root = sys.argv[1]
for path in open(os.path.join(root, "missing.txt")).read().split():
    os.makedirs(os.path.join(root, "source", os.path.dirname(path)), exist_ok=True)
    open(os.path.join(root, "source", path), "wb").close()
    os.remove(os.path.join(root, "files", path))
PY
  }
  take_missing
  seconds=$(time_once "${repair[@]}")
  take_missing
  printf '%-22s orvex repair, %s missing: %8.3f s, peak memory %s KiB\n' "$name" "$(wc -l <"$dir/missing.txt")" \
    "$seconds" "$(peak_kib "${repair[@]}")"
  "$orvex" verify "$dir/orvex.txt" --base "$dir/files" >/dev/null || { echo "repair left files missing" >&2; exit 1; }
  rm -rf "$dir"
done

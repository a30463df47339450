# Shared by the benchmark scripts (sourced): timing and report lines.

time_once() {  # wall time in seconds of one run of the command
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

best_of() {  # best wall time in seconds of $runs runs of the command
  local best="" t
  for _ in $(seq "$runs"); do
    t=$(time_once "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# Best times of several commands run in turn, one run of each per round, so
# that a machine whose speed drifts treats them alike. Commands are strings
# for bash -c; sets best[0..n-1]. When $settle is set, it runs untimed before
# each command (e.g. `sync`, so no command pays for the last one's writes).
best_in_turn() {
  local i t command
  best=()
  for _ in $(seq "$runs"); do
    i=0
    for command in "$@"; do
      if [ -n "${settle:-}" ]; then bash -c "$settle"; fi
      t=$(time_once bash -c "$command")
      if [ -z "${best[$i]:-}" ] || [ "$(echo "$t < ${best[$i]}" | bc -l)" = 1 ]; then best[$i]=$t; fi
      i=$((i + 1))
    done
  done
}

report() {  # TOOL NAME TIME REFERENCE_NAME REFERENCE_TIME
  printf '%-22s %-16s %8.3f s   %-16s %8.3f s   ratio %.3f\n' "$2" "$1" "$3" "$4" "$5" "$(echo "$3 / $5" | bc -l)"
}

random_files() {  # DIR COUNT SIZE: COUNT files of SIZE random bytes spread over 100 folders below DIR
  python3 - "$1" "$2" "$3" <<'PY'
import os, sys
root, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(count):
    folder = os.path.join(root, "d%02d" % (i % 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%06d.bin" % i), "wb") as f:
        f.write(os.urandom(size))
PY
}

small_file_tree() {  # DIR: ~16,000 files of 2 to 20 KB in 550 folders, each folder's cut from one random stream
  local a b c f size
  rm -rf "$1"
  for a in $(seq 10); do for b in $(seq 11); do for c in $(seq 5); do
    f="$1/d$a/e$b/f$c" size=$((2000 + (a * 7 + b * 13 + c * 29) % 19 * 1000))
    mkdir -p "$f"
    head -c $((29 * size + 123)) /dev/urandom | split -b "$size" -a 2 --additional-suffix=.dat - "$f/file"
  done; done; done
}

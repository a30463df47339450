# Shared by the benchmark scripts (sourced): timing and report lines.

best_of() {  # best wall time in seconds of $runs runs of the command
  local best=""
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

report() {  # TOOL NAME TIME REFERENCE_NAME REFERENCE_TIME
  printf '%-22s %-16s %8.3f s   %-16s %8.3f s   ratio %.3f\n' "$2" "$1" "$3" "$4" "$5" "$(echo "$3 / $5" | bc -l)"
}

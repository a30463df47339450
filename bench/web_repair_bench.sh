#!/usr/bin/env bash
# Repair from a web server: a tree of about 16,000 small files (~180 MB) with
# 1% of them missing, put back from its compressed pack served by lighttpd on
# 127.0.0.1, against the same repair from the pack on disk; the bytes the
# server sent (its access log) against the stored bytes of the needed
# entries plus the pack's header and index; and the web repair's peak memory.
# Usage: web_repair_bench.sh ORVEX QPK DATA_DIR [RUNS]
set -euo pipefail
orvex=$1 qpk=$2 data=$3 runs=${4:-3}
mkdir -p "$data"
data=$(cd "$data" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/bench_common.sh"
web_server=$here/../tests/web/web-server.sh

tree=$data/tree inst=$data/inst www=$data/www
if [ ! -f "$data/tree.done" ]; then
  small_file_tree "$tree"
  touch "$data/tree.done"
fi
[ -f "$data/list.txt" ] || "$orvex" make "$tree" --recursive -o "$data/list.txt" >/dev/null
mkdir -p "$www"
[ -f "$www/tree.qpk" ] || "$qpk" create "$www/tree.qpk" --version 3 --compress=3 "$tree" >/dev/null
if [ ! -d "$inst" ]; then cp -r "$tree" "$inst"; fi
# Every hundredth listed file is missing.
python3 - "$data/list.txt" "$inst" "$data/broken.txt" <<'PY'
import os, sys
lines = [l for l in open(sys.argv[1], encoding="utf-8-sig").read().splitlines() if "=" in l]
broken = [os.path.join(sys.argv[2], l.rsplit("=", 1)[0].replace("\\", "/")) for l in lines[::100]]
open(sys.argv[3], "w").write("\n".join(broken) + "\n")
PY
broken_count=$(wc -l <"$data/broken.txt")
cat "$www/tree.qpk" >/dev/null
find "$inst" -type f -exec cat {} + >/dev/null

port=$("$web_server" start "$www" "$data/http")
trap '"$web_server" stop "$data/http"' EXIT
url=http://127.0.0.1:$port/tree.qpk
break_inst="xargs -d '\n' rm -f < '$data/broken.txt'"
repair_from() { echo "$break_inst && '$orvex' repair '$data/list.txt' --base '$inst' --from '$1'"; }

printf '%s files, %s MiB, %s missing\n' "$(grep -c = "$data/list.txt")" \
  "$(($(du -sk "$tree" | cut -f1) / 1024))" "$broken_count"
best_in_turn "$(repair_from "$www/tree.qpk")" "$(repair_from "$url")"
report "orvex (web)" "1% from a pack" "${best[1]}" "from the disk" "${best[0]}"

# One more web run, its bytes on the wire and its peak memory.
kill -HUP "$(cat "$data/http/pid")"; sleep 0.5
mark=$(wc -l <"$data/http/access.log")
bash -c "$break_inst"
/usr/bin/time -f '%M' -o "$data/peak.txt" "$orvex" repair "$data/list.txt" --base "$inst" --from "$url" >/dev/null 2>&1
kill -HUP "$(cat "$data/http/pid")"; sleep 0.5
sent=$(tail -n +"$((mark + 1))" "$data/http/access.log" | awk '{s += $NF} END {print s + 0}')
requests=$(tail -n +"$((mark + 1))" "$data/http/access.log" | wc -l)
needed=$(python3 - "$data/broken.txt" "$inst" <<'PY'
import sys
print("\n".join(l[len(sys.argv[2]) + 1:].replace("/", "\\") for l in open(sys.argv[1]).read().splitlines()))
PY
)
stored=$("$qpk" list "$www/tree.qpk" | NAMES=$needed awk '
  BEGIN { n = split(ENVIRON["NAMES"], list, "\n"); for (i = 1; i <= n; i++) want[list[i]] = 1 }
  NF == 4 && $2 ~ /^[0-9]+$/ { all += $2; if ($4 in want) need += $2 }
  END { print need, all }')
read -r need all <<<"$stored"
head_index=$(( $(wc -c <"$www/tree.qpk") - all ))
printf '%-22s %d requests, %d bytes sent for %d needed (%d stored + %d header and index): ratio %.3f\n' \
  "bytes on the wire" "$requests" "$sent" "$((need + head_index))" "$need" "$head_index" \
  "$(echo "$sent / ($need + $head_index)" | bc -l)"
printf '%-22s %s KiB peak\n' "web repair memory" "$(cat "$data/peak.txt")"
diff -r "$tree" "$inst" >/dev/null || { echo "the repaired tree differs" >&2; exit 1; }

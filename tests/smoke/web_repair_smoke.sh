#!/usr/bin/env bash
# orvex repair --from http(s)://… against a real web server (lighttpd on
# 127.0.0.1) and a fault proxy of the tests' own in front of it: packs plain
# and encrypted, a folder of loose files, the plan, the dry run, the bytes on
# the wire (the server's access log), and a dropped connection, a 503, a
# server that ignores ranges, a pack changed mid-run, a flipped byte, a 403,
# redirects; natively also HTTPS with a CA the test makes.
# Usage: web_repair_smoke.sh ORVEX QPK [EMULATOR]
set -euo pipefail
orvex=$1
qpk=$2
emulator=${3:-}
here=$(cd "$(dirname "$0")/../web" && pwd)
work=$(mktemp -d)
servers=()
cleanup() {
  for state in "${servers[@]}"; do "$here/web-server.sh" stop "$state" || true; done
  [ -z "${proxy_pid:-}" ] || kill "$proxy_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[ -z "${WEB_SMOKE_KEEP:-}" ] || trap - EXIT

to_arg() { if [ -n "$emulator" ]; then echo "Z:$1"; else echo "$1"; fi; }
run() { if [ -n "$emulator" ]; then "$emulator" "$@"; else "$@"; fi; }
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  err: /' "$work/err" >&2; [ -f "$work/out" ] && sed 's/^/  out: /' "$work/out" >&2; exit 1; }

# The install: a file spanning several 1 MiB chunks, compressible text, a
# name with a space and a non-ASCII letter.
game=$work/game
mkdir -p "$game/data/sub"
head -c 3145733 /dev/urandom > "$game/data/big.bin"
head -c 300000 /dev/urandom > "$game/data/a.bin"
head -c 200000 /dev/urandom > "$game/data/b.bin"
printf 'compressible line %d\n' $(seq 1 20000) > "$game/data/sub/c.txt"
printf 'spaced' > "$game/data/name with space é.txt"
printf 's3cret\n' > "$work/pw.txt"
run "$orvex" make "$(to_arg "$game")" --recursive -o "$(to_arg "$work/list.txt")" >/dev/null || fail "orvex make"

www=$work/www
mkdir -p "$www"
cp -r "$game" "$www/folder"
rm "$www/folder/data/b.bin"   # the server lacks it: a 404
run "$qpk" create "$(to_arg "$www/plain.qpk")" --compress "$(to_arg "$game")" >/dev/null || fail "qpk create"
run "$qpk" create "$(to_arg "$www/sealed.qpk")" --compress --encrypt --encrypt-index --keystream --file-mac \
  --password-file "$(to_arg "$work/pw.txt")" "$(to_arg "$game")" >/dev/null || fail "qpk create --encrypt"

port=$("$here/web-server.sh" start "$www" "$work/http")
servers+=("$work/http")
python3 "$here/fault_proxy.py" "$port" "$work/http" >/dev/null 2>"$work/http/proxy.log" &
proxy_pid=$!
for _ in $(seq 50); do [ -s "$work/http/proxy-port" ] && break; sleep 0.1; done
proxy=$(cat "$work/http/proxy-port")
direct=http://127.0.0.1:$port
faulty=http://127.0.0.1:$proxy

inst=$work/inst
# A fresh install with two files broken: one changed, one missing.
fresh() {
  rm -rf "$inst"
  cp -r "$game" "$inst"
  printf 'garbage' > "$inst/data/a.bin"
  rm "$inst/data/big.bin"
}
# repair EXPECTED_STATUS SOURCE [OPTIONS...]: output in $work/out and $work/err.
repair() {
  local expected=$1 source=$2 status=0
  shift 2
  run "$orvex" repair "$(to_arg "$work/list.txt")" --base "$(to_arg "$inst")" --from "$source" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$expected" ] || fail "repair --from $source $*: exit $status, expected $expected"
}
has() { grep -qF -- "$2" "$work/$1" || fail "no '$2' in standard ${1/err/error}"; }
intact() { cmp -s "$game/data/a.bin" "$inst/data/a.bin" && cmp -s "$game/data/big.bin" "$inst/data/big.bin" ||
  fail "$1: the broken files were not put back"; }
untouched() { [ "$(cat "$inst/data/a.bin")" = garbage ] && [ ! -e "$inst/data/big.bin" ] || fail "$1: a target changed"; }
log_mark() {  # the log's length once the server has written out what it holds back
  local before=-1 now
  kill -HUP "$(cat "$work/http/pid")"
  for _ in $(seq 20); do
    sleep 0.1
    now=$(wc -l < "$work/http/access.log")
    [ "$now" = "$before" ] && break
    before=$now
  done
  echo "$now"
}
# The body bytes the server sent for PATH since line MARK of its log.
bytes_in_log() { tail -n +"$(($1 + 1))" "$work/http/access.log" | awk -v p="GET $2 " 'index($0, p) == 1 {s += $NF} END {print s + 0}'; }
bytes_sent() {  # lighttpd holds its log back until told to reopen it (SIGHUP)
  local before=-1 now
  kill -HUP "$(cat "$work/http/pid")"
  for _ in $(seq 20); do
    sleep 0.1
    now=$(bytes_in_log "$1" "$2")
    [ "$now" -gt 0 ] && [ "$now" = "$before" ] && break
    before=$now
  done
  echo "$now"
}
# The stored bytes of the two broken files' entries in a pack.
needed_bytes() { run "$qpk" list "$(to_arg "$1")" | awk '/data.(a|big)\.bin/ {s += $2} END {print s}'; }

# A plain pack: the plan, the repair, and only the needed bytes on the wire.
fresh
mark=$(log_mark)
repair 0 "$direct/plain.qpk"
has err "2 files to put back, "
has err " to download from 127.0.0.1"
has out "[REPAIRED]  data\\a.bin"
has out "[REPAIRED]  data\\big.bin"
intact "plain pack"
sent=$(bytes_sent "$mark" /plain.qpk)
needed=$(needed_bytes "$www/plain.qpk")
index=$(( $(wc -c < "$www/plain.qpk") - $(run "$qpk" list "$(to_arg "$www/plain.qpk")" | awk 'NF == 4 && $2 ~ /^[0-9]+$/ {s += $2} END {print s}') ))
[ "$sent" -le $(( (needed + index) * 11 / 10 )) ] || fail "plain pack: $sent bytes sent for $needed needed (+ $index header and index)"

# An encrypted version 3 pack: the password as for a local pack, the plan
# saying what stands in for the whole-file check; then the full read.
fresh
repair 0 "$direct/sealed.qpk" --password-file "$(to_arg "$work/pw.txt")"
has err "whole-file check needs every byte"
intact "encrypted pack"
fresh
mark=$(log_mark)
repair 0 "$direct/sealed.qpk" --password-file "$(to_arg "$work/pw.txt")" --check-whole-pack --connections 1
intact "encrypted pack, whole"
[ "$(bytes_sent "$mark" /sealed.qpk)" -ge "$(wc -c < "$www/sealed.qpk")" ] || fail "--check-whole-pack read less than the pack"

# A folder of loose files: percent-encoded names; a file the server lacks.
fresh
rm "$inst/data/name with space é.txt" "$inst/data/b.bin"
repair 1 "$direct/folder/"
has out "[REPAIRED]  data\\name with space é.txt"
has out "[NOT REPAIRED] data\\b.bin"
has out "  the server has no such file (404)"
intact "folder"

# A dry run: the plan and nothing downloaded, nothing written.
fresh
mark=$(log_mark)
repair 1 "$direct/plain.qpk" --dry-run
has err "2 files to put back"
has out "[WOULD REPAIR] data\\a.bin"
untouched "dry run"
[ "$(bytes_sent "$mark" /plain.qpk)" -lt "$needed" ] || fail "the dry run downloaded entries"

# Faults the proxy makes, one per row: fault, source, expected status,
# standard error's telling words ('' none), whether the files are put back.
while IFS='|' read -r fault source status words outcome; do
  fresh
  repair "$status" "$faulty/$fault/$source"
  [ -z "$words" ] || has err "$words"
  case $outcome in
    intact) intact "$fault" ;;
    untouched) untouched "$fault" ;;
  esac
done <<'ROWS'
cut-1000000|plain.qpk|0||intact
503|plain.qpk|0||intact
noranges|plain.qpk|0|the server sends whole files only: the pack's|intact
cut-100000|folder/|0||intact
change-3|plain.qpk|2|the pack on the server changed during the repair|untouched
403|plain.qpk|2|the server refused access (403)|untouched
redirect-2|plain.qpk|0||intact
redirect-6|plain.qpk|2|redirect|untouched
ROWS

# A flipped byte on the wire: the entry fails its own checks, the target stays.
fresh
repair 1 "$faulty/flip-500000/plain.qpk"
has out "[NOT REPAIRED] data\\big.bin"
has out "damaged"
[ ! -e "$inst/data/big.bin" ] || fail "a damaged download was put in place"

# Ctrl-C during the download: the run stops, nothing is put in place, and
# the downloaded bytes are gone with their folder.
if [ -z "$emulator" ]; then
  fresh
  mkdir -p "$work/tmp"
  TMPDIR=$work/tmp "$orvex" repair "$work/list.txt" --base "$inst" --from "$faulty/slow/plain.qpk" \
    >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 100); do grep -q "to put back" "$work/err" && break; sleep 0.1; done
  has err "to put back"
  sleep 0.5
  kill -INT $pid
  status=0
  wait $pid || status=$?
  [ $status = 130 ] || fail "interrupted download: exit $status, expected 130"
  untouched "interrupted download"
  [ -z "$(ls -A "$work/tmp")" ] || fail "the interrupted download left $(ls "$work/tmp")"
fi

# Addresses that are refused before anything is asked.
fresh
for source in "ftp://127.0.0.1/plain.qpk" "http://user:pw@127.0.0.1:$port/plain.qpk" "http://127.0.0.1:$port/a b.qpk"; do
  repair 2 "$source"
  has err "cannot be read"
done
untouched "refused addresses"

# HTTPS, natively: a CA of the tests' own, given with --ca-file; the
# system's store does not know it; a certificate for another name, or an
# expired one, is refused.
if [ -z "$emulator" ]; then
  tls=$work/tls
  bash "$here/test-certificates.sh" "$tls" >/dev/null 2>&1 || fail "test certificates"
  https_port=$("$here/web-server.sh" start "$www" "$work/https" --tls "$tls/good.pem")
  servers+=("$work/https")
  wrong_port=$("$here/web-server.sh" start "$www" "$work/https-wrong" --tls "$tls/other-name.pem")
  servers+=("$work/https-wrong")
  expired_port=$("$here/web-server.sh" start "$www" "$work/https-expired" --tls "$tls/expired.pem")
  servers+=("$work/https-expired")
  fresh
  repair 0 "https://127.0.0.1:$https_port/plain.qpk" --ca-file "$tls/ca.pem"
  intact "https"
  fresh
  repair 2 "https://127.0.0.1:$https_port/plain.qpk"
  has err "certificate"
  repair 2 "https://127.0.0.1:$wrong_port/plain.qpk" --ca-file "$tls/ca.pem"
  has err "certificate"
  repair 2 "https://127.0.0.1:$expired_port/plain.qpk" --ca-file "$tls/ca.pem"
  has err "expired"
  untouched "https refused"
  # Never from https down to http.
  "$here/web-server.sh" start "$www" "$work/https-down" --tls "$tls/good.pem" \
    --redirect /down "$direct/plain.qpk" > "$work/down-port"
  servers+=("$work/https-down")
  repair 2 "https://127.0.0.1:$(cat "$work/down-port")/down" --ca-file "$tls/ca.pem"
  has err "https to http"
  untouched "https to http"
fi
echo "web repair smoke: all passed"

#!/usr/bin/env bash
# Runs one test command with the download tests' servers up: lighttpd serving
# DOCROOT (web-server.sh, SERVER_OPTIONS passed on), the same over TLS with
# three certificates of test-certificates.sh, and stall-server.py.
#   with-web-server.sh DOCROOT [SERVER_OPTIONS...] -- COMMAND...
# The command finds them in ORVEX_TEST_WEB_PORT, ORVEX_TEST_WEB_ROOT (DOCROOT
# as an absolute path, made when missing), ORVEX_TEST_STALL_PORT, and for
# TLS ORVEX_TEST_TLS_CA (the issuer's certificate) with the ports
# ORVEX_TEST_TLS_GOOD_PORT, ORVEX_TEST_TLS_EXPIRED_PORT and
# ORVEX_TEST_TLS_OTHER_NAME_PORT. The TLS servers also answer /to-plain-http
# with a redirect to the same path on the plain server. All servers are
# stopped afterwards; the exit status is the command's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

docroot=$1
shift
server_options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  server_options+=("$1")
  shift
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || { echo "usage: $0 DOCROOT [SERVER_OPTIONS...] -- COMMAND..." >&2; exit 2; }
shift

mkdir -p "$docroot"
state=$(mktemp -d "${TMPDIR:-/tmp}/orvex-web-server.XXXXXX")
stall_pid=""
tls_kinds=(good expired other-name)
finish() {
  "$here/web-server.sh" stop "$state" || true
  for kind in "${tls_kinds[@]}"; do "$here/web-server.sh" stop "$state/tls-$kind" || true; done
  if [ -n "$stall_pid" ]; then
    kill "$stall_pid" 2>/dev/null || true
    wait "$stall_pid" 2>/dev/null || true
  fi
  rm -rf "$state"
}
trap finish EXIT

ORVEX_TEST_WEB_PORT=$("$here/web-server.sh" start "$docroot" "$state" "${server_options[@]}")
python3 "$here/stall-server.py" >"$state/stall-port" &
stall_pid=$!
for _ in $(seq 50); do
  [ -s "$state/stall-port" ] && break
  sleep 0.1
done
ORVEX_TEST_STALL_PORT=$(head -n1 "$state/stall-port")
[ -n "$ORVEX_TEST_STALL_PORT" ] || { echo "with-web-server.sh: the stalling server did not start" >&2; exit 1; }
ORVEX_TEST_WEB_ROOT=$(realpath "$docroot")
export ORVEX_TEST_WEB_PORT ORVEX_TEST_STALL_PORT ORVEX_TEST_WEB_ROOT

"$here/test-certificates.sh" "$state/certificates"
export ORVEX_TEST_TLS_CA="$state/certificates/ca.pem"
for kind in "${tls_kinds[@]}"; do
  port=$("$here/web-server.sh" start "$docroot" "$state/tls-$kind" --tls "$state/certificates/$kind.pem" \
    "${server_options[@]}" --redirect /to-plain-http "http://127.0.0.1:$ORVEX_TEST_WEB_PORT/to-plain-http")
  variable=ORVEX_TEST_TLS_${kind^^}_PORT
  export "${variable//-/_}=$port"
done

status=0
"$@" || status=$?
exit $status

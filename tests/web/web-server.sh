#!/usr/bin/env bash
# A real web server for the download tests: lighttpd on 127.0.0.1 at a free
# port, serving DOCROOT, its access log giving each request's status and the
# body bytes sent.
#   web-server.sh start DOCROOT STATE_DIR [--tls CERT_PEM] [--redirect FROM TO]...
#                                                            prints the port
#   web-server.sh stop STATE_DIR
# --redirect answers a request for the path FROM (matched whole; letters,
# digits, "/", "-" and "_") with a 301 to TO.
# STATE_DIR receives port, access.log, error.log and the server's pid.
# Lines in the variable WEB_SERVER_EXTRA_CONF are added to the server's
# configuration (e.g. a redirect with mod_redirect).
set -euo pipefail

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

start() {
  local docroot state tls="" redirects=()
  docroot=$(realpath "$1") state=$(realpath -m "$2")
  shift 2
  while [ $# -gt 0 ]; do
    case "$1" in
      --tls) tls=$(realpath "$2"); shift 2 ;;
      --redirect) redirects+=("\"^$2\$\" => \"$3\""); shift 3 ;;
      *) echo "web-server.sh: unknown option $1" >&2; return 2 ;;
    esac
  done
  mkdir -p "$state"
  local lighttpd
  lighttpd=$(command -v lighttpd || echo /usr/sbin/lighttpd)
  local port tries=0
  while :; do
    port=$(free_port)
    {
      echo "server.document-root = \"$docroot\""
      echo "server.bind = \"127.0.0.1\""
      echo "server.port = $port"
      echo "server.modules = (\"mod_accesslog\"$([ -n "$tls" ] && echo ', "mod_openssl"')$([ ${#redirects[@]} -ne 0 ] && echo ', "mod_redirect"'))"
      echo "server.errorlog = \"$state/error.log\""
      echo "accesslog.filename = \"$state/access.log\""
      # request line, status, body bytes sent
      echo "accesslog.format = \"%r %>s %b\""
      echo "mimetype.assign = (\"\" => \"application/octet-stream\")"
      echo "server.max-keep-alive-requests = 1000"
      [ -z "${WEB_SERVER_EXTRA_CONF:-}" ] || printf '%s\n' "$WEB_SERVER_EXTRA_CONF"
      if [ ${#redirects[@]} -ne 0 ]; then
        (IFS=,; echo "url.redirect = (${redirects[*]})")
        echo "url.redirect-code = 301"
      fi
      if [ -n "$tls" ]; then
        echo "ssl.engine = \"enable\""
        echo "ssl.pemfile = \"$tls\""
      fi
    } >"$state/lighttpd.conf"
    : >"$state/access.log"
    "$lighttpd" -D -f "$state/lighttpd.conf" >"$state/stdout.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 50); do
      if python3 -c "import socket,sys; socket.create_connection(('127.0.0.1',$port),0.2)" 2>/dev/null; then
        echo "$port" >"$state/port"
        echo "$port"
        return 0
      fi
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    kill "$(cat "$state/pid")" 2>/dev/null || true
    tries=$((tries + 1))
    if [ $tries -ge 5 ]; then
      echo "web-server.sh: lighttpd did not start:" >&2
      cat "$state/stdout.log" "$state/error.log" >&2 2>/dev/null || true
      return 1
    fi
  done
}

stop() {
  local state=$1
  [ -f "$state/pid" ] || return 0
  kill "$(cat "$state/pid")" 2>/dev/null || true
  wait "$(cat "$state/pid")" 2>/dev/null || true
  rm -f "$state/pid"
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  *) echo "usage: $0 start DOCROOT STATE_DIR [--tls PEM] [--redirect FROM TO]... | stop STATE_DIR" >&2; exit 2 ;;
esac

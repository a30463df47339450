#!/usr/bin/env python3
"""A proxy between the program and a real web server that misbehaves on
request, for the download tests.

The first part of the request path names the fault, the rest is passed on:
  /ok/PATH            pass on unchanged
  /cut-N/PATH         the first answer with a body longer than N bytes ends
                      after N bytes (the connection closed), once
  /flip-N/PATH        the first answer with a body longer than N bytes has
                      its byte N inverted, once
  /503/PATH           the first request is answered 503, once
  /403/PATH           every request is answered 403
  /noranges/PATH      Range and If-Range are dropped: whole files only
  /change-K/PATH      from the K-th request on (1 is the first), the file
                      is another one: its ETag changes, and ranges asked
                      with If-Range get the whole file, as a server gives
                      for a stale If-Range
  /slow/PATH          every body sent in 4 KiB pieces 50 ms apart
  /redirect-N/PATH    answered 302 to the same address N times over
                      (/redirect-(N-1)/PATH), then passed on
Usage: fault_proxy.py UPSTREAM_PORT STATE_DIR  (prints its own port, writes STATE_DIR/proxy-port)
"""
import http.client
import http.server
import os
import sys
import threading
import time

UPSTREAM = int(sys.argv[1])
STATE = sys.argv[2]
lock = threading.Lock()
used = set()          # faults that happen once, by (fault, path)
counts = {}           # requests seen, by (fault, path)
HOP = {"connection", "keep-alive", "transfer-encoding", "proxy-connection", "te", "upgrade"}


def once(key):
    with lock:
        if key in used:
            return False
        used.add(key)
        return True


def count(key):
    with lock:
        counts[key] = counts.get(key, 0) + 1
        return counts[key]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.handle_request(head=True)

    def do_GET(self):
        self.handle_request(head=False)

    def simple(self, status, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def handle_request(self, head):
        parts = self.path.split("/", 2)
        fault, rest = (parts[1], "/" + parts[2]) if len(parts) == 3 else ("ok", self.path)
        key = (fault, rest)
        seen = count(key)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP}
        if fault == "403":
            return self.simple(403)
        if fault == "503" and once(key):
            return self.simple(503)
        if fault.startswith("redirect-"):
            left = int(fault.split("-")[1])
            if left > 0:
                target = "/redirect-%d%s" % (left - 1, rest)
                return self.simple(302, [("Location", target)])
        changed = fault.startswith("change-") and seen >= int(fault.split("-")[1])
        if fault == "noranges" or changed:
            headers = {k: v for k, v in headers.items() if k.lower() not in ("range", "if-range")}
        upstream = http.client.HTTPConnection("127.0.0.1", UPSTREAM, timeout=30)
        upstream.request("HEAD" if head else "GET", rest, headers=headers)
        answer = upstream.getresponse()
        body = b"" if head else answer.read()
        upstream.close()
        cut = flip = None
        if fault.startswith("cut-") and len(body) > int(fault.split("-")[1]) and once(key):
            cut = int(fault.split("-")[1])
        if fault.startswith("flip-") and len(body) > int(fault.split("-")[1]) and once(key):
            flip = int(fault.split("-")[1])
            body = body[:flip] + bytes([body[flip] ^ 0xFF]) + body[flip + 1:]
        self.send_response(answer.status)
        for name, value in answer.getheaders():
            if name.lower() in HOP:
                continue
            if name.lower() == "etag" and changed:
                value = value[:-1] + "-changed\"" if value.endswith('"') else value + "-changed"
            self.send_header(name, value)
        self.end_headers()
        if cut is not None:
            self.wfile.write(body[:cut])
            self.wfile.flush()
            self.close_connection = True
            return
        if fault == "slow":
            for start in range(0, len(body), 4096):
                self.wfile.write(body[start:start + 4096])
                self.wfile.flush()
                time.sleep(0.05)
            return
        self.wfile.write(body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    with open(os.path.join(STATE, "proxy-port"), "w") as f:
        f.write("%d\n" % port)
    print(port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

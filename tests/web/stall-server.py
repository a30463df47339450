#!/usr/bin/env python3
"""A web server that breaks off, for what lighttpd never does: every request
gets a 200 promising 1 MiB and the first 4 KiB of it; then the connection
stays open with nothing more (any path) or is closed (the path /drop). The
path /connection instead answers with the number of the connection it came
on (1 for the first one accepted) and keeps the connection for more requests.
Prints its port (127.0.0.1, chosen free) on the first line of its output."""
import itertools
import socket
import sys
import threading
import time

PROMISED = 1 << 20
SENT = 4096
HOLD_SECONDS = 300


def read_request(connection, pending):
    """The next request's head and what came after it; None at the end."""
    while b"\r\n\r\n" not in pending:
        chunk = connection.recv(4096)
        if not chunk:
            return None, b""
        pending += chunk
    head, rest = pending.split(b"\r\n\r\n", 1)
    return head, rest


def serve(connection, number):
    with connection:
        pending = b""
        try:
            while True:
                head, pending = read_request(connection, pending)
                if head is None:
                    return
                path = head.split(b" ")[1] if head.count(b" ") >= 2 else b""
                if path == b"/connection":
                    body = str(number).encode()
                    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
                    continue
                head = f"HTTP/1.1 200 OK\r\nContent-Length: {PROMISED}\r\nContent-Type: application/octet-stream\r\n\r\n"
                connection.sendall(head.encode() + b"\x5a" * SENT)
                if path != b"/drop":
                    time.sleep(HOLD_SECONDS)
                return
        except OSError:
            pass


def main():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    for number in itertools.count(1):
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, number), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())

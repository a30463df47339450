#!/usr/bin/env python3
"""A web server that stalls: every request gets a 200 promising 1 MiB, the
first 4 KiB of it, and then nothing more while the connection stays open.
Prints its port (127.0.0.1, chosen free) on the first line of its output."""
import socket
import sys
import threading
import time

PROMISED = 1 << 20
SENT = 4096
HOLD_SECONDS = 300


def serve(connection):
    with connection:
        request = b""
        while b"\r\n\r\n" not in request:
            chunk = connection.recv(4096)
            if not chunk:
                return
            request += chunk
        head = f"HTTP/1.1 200 OK\r\nContent-Length: {PROMISED}\r\nContent-Type: application/octet-stream\r\n\r\n"
        try:
            connection.sendall(head.encode() + b"\x5a" * SENT)
            time.sleep(HOLD_SECONDS)
        except OSError:
            pass


def main():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())

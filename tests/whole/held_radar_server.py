#!/usr/bin/env python3
"""An HTTP server that holds the first radar picture half sent, for the test
of a quit that comes while a radar step is receiving. Every other request is
answered 404 at once.
    held_radar_server.py PORT FOLDER PICTURE
Serves 127.0.0.1:PORT and writes FOLDER/peer.ready once it listens. The first
request for a ".png" gets a 200 with PICTURE's length declared and its first
half; then FOLDER/held is written, and the rest is sent once FOLDER/release
exists, after which FOLDER/released is written. Ends on SIGTERM.
"""
import os
import signal
import socket
import sys
import threading
import time

port, folder, picture = int(sys.argv[1]), sys.argv[2], sys.argv[3]
body = open(picture, "rb").read()
held = threading.Event()


def mark(name):
    with open(os.path.join(folder, name + ".tmp"), "w") as f:
        f.write("1")
    os.replace(os.path.join(folder, name + ".tmp"), os.path.join(folder, name))


def serve(conn):
    with conn:
        conn.settimeout(60)
        head = b""
        while b"\r\n\r\n" not in head:
            part = conn.recv(65536)
            if not part:
                return
            head += part
        target = head.split(b" ", 2)[1] if head.count(b" ") >= 2 else b"/"
        if not target.endswith(b".png") or held.is_set():
            conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            return
        held.set()
        half = len(body) // 2
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                     str(len(body)).encode() + b"\r\n\r\n" + body[:half])
        mark("held")
        while not os.path.exists(os.path.join(folder, "release")):
            time.sleep(0.01)
        conn.sendall(body[half:])
        mark("released")
        # Open until the client goes.
        try:
            while conn.recv(65536):
                pass
        except OSError:
            pass


def main():
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(64)
    mark("peer.ready")
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()

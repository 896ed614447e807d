#!/usr/bin/env python3
"""A Secret Service that never answers: it owns org.freedesktop.secrets on the
session bus and then reads nothing more, so every call to it waits until the
caller gives up. Speaks just enough of the D-Bus wire protocol (no bindings)
to log in and take the name.
    silent_secrets.py
"""
import os
import socket
import struct
import time


def align(buf, n):
    return buf + b"\0" * ((-len(buf)) % n)


def string(buf, text):
    raw = text.encode()
    buf = align(buf, 4)
    return buf + struct.pack("<I", len(raw)) + raw + b"\0"


def method_call(serial, path, interface, member, destination, signature, body):
    # Header fields start at offset 16, a multiple of 8, so alignment inside
    # them can be counted from their own start.
    fields = b""
    for code, sig, value in ((1, "o", path), (2, "s", interface), (3, "s", member),
                             (6, "s", destination), (8, "g", signature)):
        if value is None:
            continue
        fields = align(fields, 8) + bytes([code, 1]) + sig.encode() + b"\0"
        if sig == "g":
            fields += bytes([len(value)]) + value.encode() + b"\0"
        else:
            fields = string(fields, value)
    head = struct.pack("<cBBBII", b"l", 1, 0, 1, len(body), serial)
    head += struct.pack("<I", len(fields)) + fields
    return align(head, 8) + body


def connect():
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"].split(";")[0]
    _, _, params = address.partition(":")
    keys = dict(p.split("=", 1) for p in params.split(","))
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    if "path" in keys:
        sock.connect(keys["path"])
    else:
        sock.connect("\0" + keys["abstract"])
    uid = str(os.getuid()).encode().hex().encode()
    sock.sendall(b"\0AUTH EXTERNAL " + uid + b"\r\n")
    if not sock.recv(4096).startswith(b"OK"):
        raise SystemExit("the bus refused the login")
    sock.sendall(b"BEGIN\r\n")
    return sock


def main():
    sock = connect()
    bus = ("/org/freedesktop/DBus", "org.freedesktop.DBus")
    sock.sendall(method_call(1, bus[0], bus[1], "Hello", "org.freedesktop.DBus", None, b""))
    # The name, and the flag "do not queue".
    body = align(string(b"", "org.freedesktop.secrets"), 4) + struct.pack("<I", 4)
    sock.sendall(method_call(2, bus[0], bus[1], "RequestName", "org.freedesktop.DBus", "su",
                             body))
    # The answers are not read: whoever waits for the name checks it on the bus.
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()

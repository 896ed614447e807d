#!/usr/bin/env python3
"""Starts and stops the real peers of the transport tests on 127.0.0.1.

  peers.py start STATE_DIR [NAMES]   NAMES: comma list of http, danted,
                                     microsocks, tinyproxy (default: all)
  peers.py stop STATE_DIR

Each server runs in the background in its own session, with its own config
and log files under STATE_DIR; its port goes into STATE_DIR/ports.env
("name=port" lines) and its process id into STATE_DIR/<name>.pid. "stop"
ends exactly the processes recorded there (and their process groups), so a
run that was interrupted is cleaned up by the next "start". microsocks runs
with the login user "svuser" and the password "svpass".
"""
import os
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ALL = ["http", "danted", "microsocks", "tinyproxy"]
SOCKS_USER = "svuser"
SOCKS_PASS = "svpass"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, proc, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if proc.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def spawn(state, name, argv):
    log = open(os.path.join(state, name + ".log"), "wb")
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                            start_new_session=True, close_fds=True)
    with open(os.path.join(state, name + ".pid"), "w") as f:
        f.write(str(proc.pid))
    return proc


def start_http(state):
    port_file = os.path.join(state, "http.port")
    if os.path.exists(port_file):
        os.remove(port_file)
    proc = spawn(state, "http", [sys.executable, os.path.join(HERE, "http_fixture_server.py"),
                                 port_file])
    deadline = time.time() + 30
    while not os.path.exists(port_file) and time.time() < deadline:
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    port = int(open(port_file).read())
    return proc, port


def start_danted(state):
    port = free_port()
    conf = os.path.join(state, "danted.conf")
    users = ""
    if os.geteuid() == 0:
        users = "user.privileged: root\nuser.unprivileged: nobody\n"
    with open(conf, "w") as f:
        f.write(
            "logoutput: stderr\n"
            "internal: 127.0.0.1 port = %d\n"
            "external: 127.0.0.1\n"
            "socksmethod: none\n"
            "clientmethod: none\n"
            "%s"
            "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
            "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n" % (port, users))
    pidfile = os.path.join(state, "danted.own.pid")
    proc = spawn(state, "danted", ["danted", "-f", conf, "-p", pidfile])
    return proc, port


def start_microsocks(state):
    port = free_port()
    proc = spawn(state, "microsocks", ["microsocks", "-i", "127.0.0.1", "-p", str(port),
                                       "-u", SOCKS_USER, "-P", SOCKS_PASS])
    return proc, port


def start_tinyproxy(state):
    port = free_port()
    conf = os.path.join(state, "tinyproxy.conf")
    with open(conf, "w") as f:
        f.write("Port %d\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 60\nMaxClients 100\n"
                "LogLevel Info\nDisableViaHeader Yes\n" % port)
    proc = spawn(state, "tinyproxy", ["tinyproxy", "-d", "-c", conf])
    return proc, port


STARTERS = {"http": start_http, "danted": start_danted, "microsocks": start_microsocks,
            "tinyproxy": start_tinyproxy}


def group_alive(pgid):
    # A member that has exited but is not reaped yet (a zombie) counts as gone.
    try:
        entries = os.listdir("/proc")
    except OSError:
        entries = []
    for entry in entries:
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid and fields[0] != "Z":
            return True
    return False


def stop(state):
    if not os.path.isdir(state):
        return
    for name in ALL:
        pidfile = os.path.join(state, name + ".pid")
        if not os.path.exists(pidfile):
            continue
        try:
            pid = int(open(pidfile).read())
        except ValueError:
            pid = 0
        if pid > 0:
            # Its own session: the group id is its pid, and holds its children.
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(pid, sig)
                except ProcessLookupError:
                    break
                except PermissionError:
                    break
                deadline = time.time() + 3
                while time.time() < deadline and group_alive(pid):
                    time.sleep(0.02)
                if not group_alive(pid):
                    break
        os.remove(pidfile)
    ports = os.path.join(state, "ports.env")
    if os.path.exists(ports):
        os.remove(ports)


def start(state, names):
    os.makedirs(state, exist_ok=True)
    stop(state)
    lines = []
    ok = True
    for name in names:
        proc, port = STARTERS[name](state)
        if not wait_listening(port, proc):
            sys.stderr.write("peers: %s did not start; its log:\n" % name)
            try:
                sys.stderr.write(open(os.path.join(state, name + ".log")).read())
            except OSError:
                pass
            ok = False
            break
        lines.append("%s=%d\n" % (name, port))
    if not ok:
        stop(state)
        return 1
    tmp = os.path.join(state, "ports.env.tmp")
    with open(tmp, "w") as f:
        f.writelines(lines)
    os.rename(tmp, os.path.join(state, "ports.env"))
    print("peers: " + " ".join(l.strip() for l in lines))
    return 0


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("start", "stop"):
        sys.stderr.write(__doc__)
        return 2
    state = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "stop":
        stop(state)
        return 0
    names = sys.argv[3].split(",") if len(sys.argv) > 3 else ALL
    return start(state, names)


if __name__ == "__main__":
    sys.exit(main())

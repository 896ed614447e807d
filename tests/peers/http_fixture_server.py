#!/usr/bin/env python3
"""HTTP fixture server for the transport tests (standard library only).

Usage: http_fixture_server.py PORT_FILE
Binds 127.0.0.1 on a free port, writes the port into PORT_FILE and serves
until it receives SIGTERM. One response per connection; every route sends
exactly the bytes the tests expect, so that framing, line ends and timing can
be checked byte for byte.
"""
import os
import random
import re
import signal
import socket
import socketserver
import struct
import sys
import threading
import time
import urllib.parse


def binary_bytes(size):
    # Every byte value, in an order that no off-by-one can hide.
    return bytes((i * 7 + 3) % 256 for i in range(size))


_BIG = {}


def big_bytes(size):
    if size not in _BIG:
        _BIG[size] = bytes(range(256)) * (size // 256) + bytes(range(size % 256))
    return _BIG[size]


# Decodes to "Helloabc0\r\n0123456789abcdef"; the second chunk's data ends in
# "0" CR LF, so that "0" CR LF CR LF stands in the middle of the body.
CHUNK_PIECES = [
    b"5\r\nHel", b"lo\r\n", b"6\r\nabc0\r\n\r\n", b"1", b"0\r\n0123456",
    b"789abcdef\r\n", b"0\r\n", b"\r\n",
]


# ---- city route ---------------------------------------------------------------
# /<scenario>/<rest> answers tests/fixtures/city/<rest>; a query becomes part of
# the file name ("a.php?x=1&y=2" is "a.php__x-1_y-2"). The scenario is a fault
# and, after "~", the end of the one file name to fault, its "/" written as
# "_" ("404~N0R_GRR_0.png"); "ok" faults nothing. Several faults are joined
# by "+" ("errorpage~zoneid-MIZ050+404~TextType-2"); the first whose victim
# matches applies. A victim beginning with "*" matches every name that holds
# the rest anywhere, in any letter case ("stall~*QS" faults every file of a
# city whose codes all hold "QS"). Faults: stall (headers and part of the body, then silence),
# 404, 500, cut (Content-Length larger than what is sent, then close), garbage
# (200 with 2 KiB of seeded random bytes), errorpage (200 with a whole error
# page of the weather service, errors/forecast-not-found.html), and answers
# of N bytes (a size just over a body limit): overlenN (declared by its
# length), overchunkN (chunked, in 64 KiB chunks) and overcloseN (no length,
# running to the close).
CITY_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             "..", "fixtures", "city")
CITY_FAULTS = {"ok", "stall", "404", "500", "cut", "garbage", "errorpage"}


def city_name(rest, query):
    name = rest
    if query:
        name += "__" + query.replace("&", "_").replace("=", "-")
    return name


_CITY_CACHE = {}


def city_file(name):
    # Read once: many cities ask for the same files at the same time.
    if name not in _CITY_CACHE:
        _CITY_CACHE[name] = read_city_file(name)
    return _CITY_CACHE[name]


def read_city_file(name):
    root = os.path.realpath(CITY_FIXTURES)
    path = os.path.realpath(os.path.join(root, name))
    if not path.startswith(root + os.sep) or not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


OVER_FAULT = re.compile(r"over(len|chunk|close)([0-9]+)")


def over_answer(handler, fault):
    mode, size = OVER_FAULT.fullmatch(fault).groups()
    body = b"x" * int(size)
    if mode == "len":
        handler.respond("200 OK", body)
    elif mode == "chunk":
        handler.send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        for i in range(0, len(body), 65536):
            piece = body[i:i + 65536]
            handler.send(b"%x\r\n" % len(piece) + piece + b"\r\n")
        handler.send(b"0\r\n\r\n")
    else:
        handler.send(b"HTTP/1.1 200 OK\r\n\r\n" + body)


def victim_matches(name, victim):
    flat = name.replace("/", "_")
    if victim.startswith("*"):
        return victim[1:].lower() in flat.lower()
    return not victim or flat.endswith(victim)


def city_route(handler, target):
    url = urllib.parse.urlsplit(target)
    parts = url.path.split("/", 2)
    if len(parts) < 3:
        return False
    faults = []
    for part in urllib.parse.unquote(parts[1]).split("+"):
        fault, _, victim = part.partition("~")
        if fault not in CITY_FAULTS and not OVER_FAULT.fullmatch(fault):
            return False
        faults.append((fault, victim))
    name = city_name(urllib.parse.unquote(parts[2]), urllib.parse.unquote(url.query))
    body = city_file(name)
    fault = next((f for f, v in faults if f != "ok" and victim_matches(name, v)), None)
    if fault is not None:
        if fault == "stall":
            handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n" + (body or b"x")[:20])
            handler.wait_for_close(20)
        elif fault in ("404", "500"):
            handler.respond(fault + " Fault", b"<html><body>fault " + fault.encode() +
                            b"</body></html>", ["Content-Type: text/html"])
        elif fault == "cut":
            data = body or b"x" * 100
            handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: " + str(len(data) + 1000).encode()
                         + b"\r\n\r\n" + data[: len(data) // 2])
        elif fault == "garbage":
            rng = random.Random(12)
            handler.respond("200 OK", bytes(rng.randrange(256) for _ in range(2048)))
        elif fault == "errorpage":
            handler.respond("200 OK", city_file("errors/forecast-not-found.html"))
        else:
            over_answer(handler, fault)
        return True
    if body is None:
        handler.respond("404 Not Found", b"<html>no such fixture</html>")
    else:
        handler.respond("200 OK", body)
    return True


# ---- look-up route ------------------------------------------------------------
# /lookup/<scenario>/<path> answers the new-city assistant's look-ups with the
# recorded pages of tests/fixtures/lookup/. The tests point the place-search
# and station-list hosts at "127.0.0.1:<port>/lookup/<scenario>".
LOOKUP_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                               "..", "fixtures", "lookup")


def lookup_file(name):
    with open(os.path.join(LOOKUP_FIXTURES, name), "rb") as f:
        return f.read()


def lookup_page(path):
    # The page a healthy service gives for a path.
    if path.endswith("/cgi-bin/nsd_lookup.pl"):
        return lookup_file("station.html")
    if path.endswith("/international.html"):
        return lookup_file("countries.html")
    if "/weather/" in path and path.endswith("_cc.html"):
        return lookup_file("country.html")
    return lookup_file("us-single.html")


def lookup_route(handler, target):
    url = urllib.parse.urlsplit(target)
    parts = url.path.split("/", 3)
    if len(parts) < 4 or parts[1] != "lookup":
        return False
    scenario, path = parts[2], "/" + parts[3]
    search = path.endswith("/zipcity.php")
    if scenario == "albany":
        # The search text must arrive percent-encoded as UTF-8, byte for byte.
        if search and url.query != "inputstring=Albany%2C%20NY":
            handler.respond("200 OK", lookup_file("us-error.html"))
        else:
            handler.respond("200 OK", lookup_page(path))
    elif scenario == "ok" or not search and scenario in ("several1", "several2", "error"):
        handler.respond("200 OK", lookup_page(path))
    elif scenario == "several1":
        handler.respond("200 OK", lookup_file("us-several-form1.html"))
    elif scenario == "several2":
        handler.respond("200 OK", lookup_file("us-several-form2.html"))
    elif scenario == "error":
        handler.respond("200 OK", lookup_file("us-error.html"))
    elif scenario == "script":
        handler.respond("200 OK", b"<html><script>DOCUMENT.location.replace("
                        b"'/lookup/ok/x/p?a=1')</script></html>\r\n")
    elif scenario == "redirect":
        # No length: the answer is whole at its header block.
        handler.send(b"HTTP/1.1 302 Found\r\nLocation: /lookup/ok/MapClick.php?p=1\r\n\r\n")
        handler.wait_for_close(10)
    elif scenario == "redirect-none":
        handler.respond("302 Found", b"moved")
    elif scenario == "moved":
        handler.respond("301 Moved", lookup_file("us-single.html"),
                        ["Location: /lookup/ok/elsewhere"])
    elif scenario == "loop":
        handler.respond("302 Found", b"again", ["Location: /lookup/loop/zipcity.php?again"])
    elif scenario == "status404":
        handler.send(b"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone")
        handler.wait_for_close(10)
    elif scenario == "stall":
        handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n<html>")
        handler.wait_for_close(30)
    elif scenario == "silent":
        handler.wait_for_close(30)
    elif scenario == "dropped":
        # Cut short of its declared length.
        handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n<html>part of a page")
        time.sleep(0.05)
    elif scenario == "trickle":
        body = b"<html>slow\r\npage</html>"
        handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body))
        for i in range(0, len(body), 6):
            time.sleep(0.4)
            handler.send(body[i:i + 6])
    elif scenario == "lineends":
        handler.respond("200 OK", b"a\r\nb\nc\rd")
    elif scenario == "chunked":
        handler.send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        for piece in CHUNK_PIECES:
            time.sleep(0.02)
            handler.send(piece)
    elif scenario == "changed":
        handler.respond("200 OK", b"<html><body>We have changed our pages.</body></html>")
    elif scenario == "binary":
        handler.respond("200 OK", binary_bytes(5000))
    else:
        handler.respond("404 Not Found", b"<html>no such scenario</html>")
    return True


# ---- image routes ---------------------------------------------------------------
# The paths of the radar, satellite and moon services, answered from
# tests/fixtures/images. A path may begin with "/i-<fault>" (the tests put it
# into the host setting, "127.0.0.1:<port>/i-404"), which then applies to every
# request of that host: ok, 404, 500, 301, 302, html (200 with an HTML page),
# cut (Content-Length larger than what is sent, then close), stall (headers and
# a few bytes, then silence), chunked, close (body ended by the close), trickle
# (the body a few bytes every 0.3 s), and the city route's overlenN, overchunkN
# and overcloseN (N bytes, just over a body limit).
#   /ridge/Conus/RadarImg/<any>.gif       the mosaic still (still.gif)
#   /ridge/lite/<product>/<site>_<n>.png  frame n of a site: frame-N0R-<n>.png
#       for N0R, frame-other-<n>.png for any other product. The site picks a
#       fault for one frame (the frames are fetched _7 first, so the k-th
#       request is frame 8-k): SITE_FAULTS below; any other site has none.
#   /ridge/Conus/Loop/<name>.gif          a mosaic loop: LOOPS below
#   /cgi-bin/get-goes?...&past=N          a result page naming /sat/past-N.JPG;
#       the value of "satellite=" picks a fault: SAT_FAULTS below
#   /sat/past-N.jpg                       sat-N.jpg; /sat/a.jpg is sat-0.jpg;
#       /sat/html-N.jpg an HTML page, /sat/missing-N.jpg a 404
#   /cgi-bin/phase.gif                    the moon picture (still.gif)
IMAGE_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              "..", "fixtures", "images")
IMAGE_FAULTS = {"ok", "404", "500", "301", "302", "html", "cut", "stall", "chunked", "close",
                "trickle"}
HTML_PAGE = (b"<html><head><title>Not Found</title></head><body>"
             b"<p>The page you asked for is not here.</p></body></html>")
# site: {frame number: fault}
SITE_FAULTS = {
    "NP5": {3: "html"},    # the fifth frame fetched is no picture
    "NP1": {7: "html"},    # the first frame fetched is no picture
    "NP2": {6: "html"},    # the second frame fetched is no picture
    "E03": {5: "404"},     # the third frame fetched answers 404
    "S03": {5: "stall"},   # the third frame fetched stalls
    "E04": {4: "html"},    # the fourth answer is an error page
    "S04": {4: "stall"},   # the fourth frame fetched stalls
    "JPG": {7: "jpegcut"},  # the first frame fetched is a truncated JPEG
}
LOOPS = {
    "NatLoop_Small.gif": ("loop-12.gif", None),
    "southplains_loop.gif": ("loop-12.gif", None),
    "pacnorthwest_loop.gif": ("loop-1.gif", None),
    "northrockies_loop.gif": (None, "404"),
    "uppermissvly_loop.gif": ("loop-damaged.gif", None),
    "centgrtlakes_loop.gif": ("loop-12.gif", "chunked"),
    "northeast_loop.gif": ("loop-truncated.gif", None),
    "southeast_loop.gif": ("loop-12.gif", "stall"),
    "southmissvly_loop.gif": (None, "html"),
    "southrockies_loop.gif": ("loop-12.gif", "close"),
    "pacsouthwest_loop.gif": ("loop-12.gif", None),
}
# satellite value: how the page or the picture of a "past=" number fails
SAT_FAULTS = {
    "noimg": "page without IMG SRC",
    "nojpg": "page without .jpg",
    "at": "page naming @host/x.jpg",
    "p4bad": "the fourth picture (past=3) is no picture",
    "p3gone": "the third picture (past=2) answers 404",
    "page500": "the first page answers 500",
    "page3stall": "the third page (past=2) stalls",
    "upper": "page naming /sat/a.JPG",
}


def image_file(name):
    root = os.path.realpath(IMAGE_FIXTURES)
    path = os.path.realpath(os.path.join(root, name))
    if not path.startswith(root + os.sep) or not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def image_answer(handler, fault, body, content_type="image/png"):
    if body is None and fault in (None, "ok"):
        fault = "404"
    if fault in (None, "ok"):
        handler.respond("200 OK", body, ["Content-Type: " + content_type])
    elif fault in ("404", "500"):
        handler.respond(fault + " Fault", HTML_PAGE, ["Content-Type: text/html"])
    elif fault in ("301", "302"):
        handler.respond(fault + " Moved", b"moved", ["Location: /ridge/lite/N0R/LOT_0.png"])
    elif fault == "html":
        handler.respond("200 OK", HTML_PAGE, ["Content-Type: text/html"])
    elif fault == "cut":
        handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: " + str(len(body) + 1000).encode()
                     + b"\r\n\r\n" + body[: len(body) // 2])
    elif fault == "stall":
        handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: " + str(len(body or b"x" * 99)).encode()
                     + b"\r\n\r\n" + (body or b"x")[:10])
        handler.wait_for_close(20)
    elif fault == "chunked":
        handler.send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        for i in range(0, len(body), 300):
            piece = body[i:i + 300]
            handler.send(b"%x\r\n" % len(piece) + piece + b"\r\n")
        handler.send(b"0\r\n\r\n")
    elif fault == "close":
        handler.send(b"HTTP/1.1 200 OK\r\nContent-Type: " + content_type.encode() + b"\r\n\r\n"
                     + body)
    elif OVER_FAULT.fullmatch(fault):
        over_answer(handler, fault)
    elif fault == "trickle":
        handler.send(b"HTTP/1.1 200 OK\r\nContent-Length: " + str(len(body)).encode()
                     + b"\r\n\r\n")
        step = max(1, len(body) // 4)
        for i in range(0, len(body), step):
            time.sleep(0.3)
            handler.send(body[i:i + step])
    elif fault == "jpegcut":
        handler.respond("200 OK", image_file("truncated.jpg"), ["Content-Type: image/jpeg"])
    return True


def sat_page(picture):
    return (b"<HTML><HEAD><TITLE>GOES image</TITLE></HEAD>\n<BODY>\n<P>Your image:</P>\n"
            b"<IMG SRC=\"" + picture.encode() + b"\" WIDTH=48 HEIGHT=32>\n</BODY></HTML>\n")


def image_route(handler, target):
    url = urllib.parse.urlsplit(target)
    path = urllib.parse.unquote(url.path)
    fault = None
    m = re.match(r"^/i-([a-z0-9]+)(/.*)$", path)
    if m:
        if m.group(1) not in IMAGE_FAULTS and not OVER_FAULT.fullmatch(m.group(1)):
            return False
        fault, path = m.group(1), m.group(2)
    q = dict(urllib.parse.parse_qsl(url.query))

    if path.startswith("/ridge/Conus/RadarImg/"):
        return image_answer(handler, fault, image_file("still.gif"), "image/gif")
    m = re.match(r"^/ridge/lite/([A-Za-z0-9]+)/([A-Za-z0-9]*)_([0-9])\.png$", path)
    if m:
        product, site, n = m.group(1), m.group(2), int(m.group(3))
        if fault is None:
            fault = SITE_FAULTS.get(site, {}).get(n)
        kind = "N0R" if product == "N0R" else "other"
        return image_answer(handler, fault, image_file("frame-%s-%d.png" % (kind, n)))
    m = re.match(r"^/ridge/Conus/Loop/([A-Za-z0-9_]+\.gif)$", path)
    if m:
        name, loop_fault = LOOPS.get(m.group(1), (None, "404"))
        return image_answer(handler, fault or loop_fault, image_file(name) if name else None,
                            "image/gif")
    if path == "/cgi-bin/get-goes":
        sat = q.get("satellite", "")
        past = q.get("past", "0")
        if sat == "noimg":
            page = b"<HTML><BODY><P>No picture today.</P></BODY></HTML>\n"
        elif sat == "nojpg":
            page = b"<HTML><BODY><IMG SRC=\"/sat/past-0.png\"></BODY></HTML>\n"
        elif sat == "at":
            page = sat_page("@evil.example/x.jpg")
        elif sat == "upper":
            page = sat_page("/sat/a.JPG")
        elif sat == "p4bad" and past == "3":
            page = sat_page("/sat/html-3.jpg")
        elif sat == "p3gone" and past == "2":
            page = sat_page("/sat/missing-2.jpg")
        else:
            page = sat_page("/sat/past-%s.JPG" % past)
        if fault is None and sat == "page500" and past == "0":
            fault = "500"
        if fault is None and sat == "page3stall" and past == "2":
            fault = "stall"
        return image_answer(handler, fault, page, "text/html")
    m = re.match(r"^/sat/([a-z]+)-?([0-9]*)\.jpg$", path)
    if m:
        kind, n = m.group(1), m.group(2) or "0"
        if kind == "html":
            return image_answer(handler, fault, HTML_PAGE, "text/html")
        if kind == "missing":
            return image_answer(handler, fault or "404", None)
        if kind == "a":
            return image_answer(handler, fault, image_file("sat-0.jpg"), "image/jpeg")
        return image_answer(handler, fault, image_file("sat-%s.jpg" % n), "image/jpeg")
    if path == "/cgi-bin/phase.gif":
        return image_answer(handler, fault, image_file("still.gif"), "image/gif")
    if path.startswith("/custom/"):
        return image_answer(handler, fault, image_file(path[len("/custom/"):]),
                            "application/octet-stream")
    return False


# ---- counted requests -------------------------------------------------------------
# A target may begin with "/n-<tag>": the rest is served as usual and recorded
# under the tag, so that a test can see how often its own host was asked while
# other tests share the server. "/seen/<tag>" answers the recorded targets,
# one a line, in order of arrival.
SEEN = {}
SEEN_LOCK = threading.Lock()


def note_tagged(target):
    m = re.match(r"^/n-([A-Za-z0-9_]+)(/.*)$", target)
    if not m:
        return target
    with SEEN_LOCK:
        SEEN.setdefault(m.group(1), []).append(m.group(2))
    return m.group(2)


def seen_route(handler, path):
    m = re.match(r"^/seen/([A-Za-z0-9_]+)$", path)
    if not m:
        return False
    with SEEN_LOCK:
        lines = list(SEEN.get(m.group(1), []))
    handler.respond("200 OK", "".join(t + "\n" for t in lines).encode("latin-1"),
                    ["Content-Type: text/plain"])
    return True


class Handler(socketserver.BaseRequestHandler):
    def read_head(self):
        data = b""
        self.request.settimeout(10)
        while b"\r\n\r\n" not in data:
            try:
                part = self.request.recv(65536)
            except OSError:
                return None
            if not part:
                return None
            data += part
            if len(data) > 1 << 20:
                return None
        return data[: data.index(b"\r\n\r\n") + 4]

    def send(self, data):
        # The time-out bounds the whole of sendall, and a busy machine can
        # take long to read tens of MiB: a generous one, so that only a
        # client that stopped reading ends an answer.
        self.request.settimeout(300)
        try:
            self.request.sendall(data)
        except OSError:
            pass

    def wait_for_close(self, seconds):
        # Holds the connection open until the client goes or time runs out.
        self.request.settimeout(seconds)
        try:
            while self.request.recv(65536):
                pass
        except OSError:
            pass

    def trickle(self, data, pause=0.2):
        for i in range(len(data)):
            try:
                self.request.sendall(data[i:i + 1])
            except OSError:
                return
            time.sleep(pause)

    def respond(self, status, body, headers=(), eol=b"\r\n"):
        head = b"HTTP/1.1 " + status.encode() + eol
        for h in headers:
            head += h.encode("latin-1") + eol
        head += b"Content-Length: " + str(len(body)).encode() + eol + eol
        self.send(head + body)

    def handle(self):
        head = self.read_head()
        if head is None:
            return
        line = head.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        target = note_tagged(parts[1] if len(parts) > 1 else "/")
        url = urllib.parse.urlsplit(target)
        path = url.path
        q = dict(urllib.parse.parse_qsl(url.query))

        if seen_route(self, path):
            pass
        elif lookup_route(self, target):
            pass
        elif image_route(self, target):
            pass
        elif city_route(self, target):
            pass
        elif path == "/echo":
            self.respond("200 OK", head, ["Content-Type: text/plain"])
        elif path == "/length":
            self.respond("200 OK", b"length body\r\nline 2\r\n", ["Content-Type: text/plain"])
        elif path == "/zero":
            self.respond("200 OK", b"")
        elif path == "/lineends":
            self.respond("200 OK", b"a\r\nb\nc\rd")
        elif path == "/headers-lf":
            self.respond("200 OK", b"lf headers", ["X-Line-Ends: LF"], eol=b"\n")
        elif path == "/headers-cr":
            self.respond("200 OK", b"cr headers", ["X-Line-Ends: CR"], eol=b"\r")
        elif path == "/chunked":
            self.send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                      b"Content-Type: text/plain\r\n\r\n")
            for piece in CHUNK_PIECES:
                time.sleep(0.02)
                self.send(piece)
        elif path == "/close":
            self.send(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n")
            time.sleep(0.05)
            self.send(b"body ended by the close\n")
            time.sleep(0.05)
            self.send(b"second line\n")
        elif path == "/html":
            self.send(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
                      b"<HTML><BODY>page</BODY>")
            time.sleep(0.05)
            self.send(b"</HTML>\r\n")
            self.wait_for_close(10)
        elif path == "/status":
            code = q.get("code", "404")
            self.send(("HTTP/1.1 %s Status\r\nContent-Type: text/html\r\n\r\n" % code).encode()
                      + b"<html>status " + code.encode() + b"</html>")
            self.wait_for_close(10)
        elif path == "/redirect":
            code = q.get("code", "302")
            self.respond(code + " Moved", b"moved", ["Location: " + q.get("to", "/length")])
        elif path == "/redirect-lower":
            self.respond("302 Found", b"moved", ["location: /length"])
        elif path == "/redirect-content-location":
            self.respond("302 Found", b"moved",
                         ["Content-Location: /wrong", "Location: /length"])
        elif path == "/redirect-none":
            self.respond("302 Found", b"moved", ["X-Nothing: here"])
        elif path == "/loop":
            self.respond("302 Found", b"again", ["Location: /loop"])
        elif path == "/stall":
            self.send(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789")
            self.wait_for_close(30)
        elif path == "/silent":
            self.wait_for_close(30)
        elif path == "/trickle":
            self.send(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n")
            for i in range(5):
                time.sleep(0.5)
                self.send(b"ab")
        elif path == "/dropped":
            self.send(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789")
            time.sleep(0.05)
        elif path == "/binary":
            size = int(q.get("size", "65536"))
            body = binary_bytes(size)
            mode = q.get("mode", "length")
            if mode == "chunked":
                self.send(b"HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n"
                          b"Transfer-Encoding: chunked\r\n\r\n")
                for i in range(0, size, 4000):
                    piece = body[i:i + 4000]
                    self.send(b"%x\r\n" % len(piece) + piece + b"\r\n")
                self.send(b"0\r\n\r\n")
            elif mode == "close":
                self.send(b"HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n\r\n" + body)
            else:
                self.respond("200 OK", body, ["Content-Type: image/gif"])
        elif path == "/bigheader":
            self.respond("200 OK", b"x", ["X-Big: " + "h" * (70 * 1024)])
        elif path == "/huge-length":
            self.send(b"HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\nabc")
            self.wait_for_close(10)
        elif path == "/trickle-body":
            # A byte every 0.2 s, for as long as the client listens: only an
            # overall deadline ends it.
            self.send(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
            self.trickle(b"x" * 100000)
        elif path == "/trickle-headers":
            self.trickle(b"HTTP/1.1 200 OK\r\n" + b"X-Slow: " + b"h" * 100000)
        elif path == "/continue-forever":
            # Interim answers in bursts, without end.
            burst = b"HTTP/1.1 100 Continue\r\n\r\n" * 100
            deadline = time.time() + 30
            while time.time() < deadline:
                try:
                    self.request.sendall(burst)
                except OSError:
                    break
                time.sleep(0.01)
        elif path == "/raw":
            # A body without any status line, ended by the close.
            self.send(b"<html>a raw page</html>\r\n")
        elif path == "/no-content":
            self.send(b"HTTP/1.1 204 No Content\r\n\r\n")
        elif path == "/redirect-raw":
            # UTF-8 bytes in the Location header, as some servers send them.
            self.send(b"HTTP/1.1 302 Found\r\nLocation: /echo?city=Z\xc3\xbcrich&x=\xe9\r\n"
                      b"Content-Length: 0\r\n\r\n")
        elif path == "/reset":
            # A body that runs to the close, cut by a reset instead.
            self.send(b"HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a partial")
            time.sleep(0.1)
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                    struct.pack("ii", 1, 0))
            self.request.close()
            return
        elif path.startswith("/big/"):
            body = big_bytes(int(path[5:]))
            self.send(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n")
            self.send(body)
        else:
            self.respond("404 Not Found", b"<html>no such route</html>")
        try:
            self.request.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def main():
    port_file = sys.argv[1]
    server = Server(("127.0.0.1", 0), Handler)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A small HTTP/HTTPS echo server for the web-stack tests (Python standard library only).

Started by the C++ test fixtures, one per suite. It listens on 127.0.0.1 (and 127.0.0.2 for another origin) only, on ports
chosen by the system, and prints one JSON line on stdout once every socket is ready:

  {"http": P, "http_elsewhere": P, "https": P, "https_wrongname": P, "blackhole": P,
   "ca": "<PEM trusting both certificates>", "dir": "<its temporary folder>"}

  http            plain HTTP
  http_elsewhere  plain HTTP on 127.0.0.2: another origin on this machine
  https           HTTPS with a certificate for 127.0.0.1 / ::ffff:127.0.0.1 / localhost (made with
                  `openssl req` at start; the tests trust it through "ca")
  https_wrongname HTTPS with a certificate for "wrong.example" (also in "ca"), to see
                  the host-name check refuse it
  blackhole       a listening socket whose backlog is full and which never accepts:
                  new connections hang, for connect time-outs

Every path answers with a JSON echo of the request: method, path, query, headers (a list
of [name, value] in arrival order), body (bytes as Latin-1 text) and body_length. The
same facts are also sent as X-Echo-Method / X-Echo-Path headers (so HEAD can be checked).
Special paths:
  /status/<code>            answer with that status (no body for 204 and 304)
  /delay/<ms>               wait, then echo
  /stall                    send the headers and 10 of 100000 announced bytes, then hang
  /drop                     close the connection without any answer
  /setcookie/<name>/<value> echo with "Set-Cookie: name=value; Path=/; HttpOnly"
  /redirect?to=<url>        302 to that URL
  /bytes/<n>                n bytes of "x"
  /chunked/<n>              n bytes of "x", sent chunked: no length is declared
  /ones/<n>                 a JSON array of n ones
  /endless                  "x" sent chunked without end, until the client hangs up (at most
                            60 s or 1 GiB)
  /lastmodified             echo with a fixed Last-Modified header

It stops on SIGTERM or SIGINT, or when its stdin closes, and deletes its folder.
"""

import http.server
import json
import os
import shutil
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

STOP = threading.Event()


def make_certificate(folder, name, cn, san):
    key = os.path.join(folder, name + ".key")
    cert = os.path.join(folder, name + ".pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
         "-days", "2", "-subj", "/CN=" + cn, "-addext", "subjectAltName=" + san],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LinkoraEcho/1.0"

    def log_message(self, format, *args):  # quiet
        pass

    def setup(self):
        # TLS handshakes run here, on the connection's own thread, not in the accept loop.
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(30)
            self.request.do_handshake()
            self.request.settimeout(None)
        super().setup()

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                line = self.rfile.readline()
                size = int(line.strip().split(b";")[0] or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length > 0 else b""

    def send_body(self, status, body, extra_headers=(), content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("X-Echo-Method", self.command)
        self.send_header("X-Echo-Path", urllib.parse.urlsplit(self.path).path)
        for name, value in extra_headers:
            self.send_header(name, value)
        no_body = status in (204, 304) or (100 <= status < 200)
        if not no_body:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD" and not no_body:
            self.wfile.write(body)

    def send_chunked(self, pieces):
        """A 200 answer made of the pieces, chunked; a client that hangs up ends it."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.close_connection = True
        try:
            for piece in pieces:
                for at in range(0, len(piece), 65536):
                    part = piece[at:at + 65536]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass

    def echo(self, body, status=200, extra_headers=()):
        parts = urllib.parse.urlsplit(self.path)
        document = {
            "method": self.command,
            "path": parts.path,
            "query": parts.query,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("latin-1"),
            "body_length": len(body),
        }
        self.send_body(status, json.dumps(document).encode("utf-8"), extra_headers)

    def handle_any(self):
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        if path == "/drop":
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        body = self.read_body()
        if path.startswith("/status/"):
            self.echo(body, status=int(path.split("/")[2]))
        elif path.startswith("/delay/"):
            STOP.wait(int(path.split("/")[2]) / 1000.0)
            self.echo(body)
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            STOP.wait(60)
            self.close_connection = True
        elif path.startswith("/setcookie/"):
            _, _, name, value = path.split("/", 3)
            self.echo(body, extra_headers=[("Set-Cookie", "%s=%s; Path=/; HttpOnly" % (name, value))])
        elif path == "/redirect":
            target = urllib.parse.parse_qs(parts.query).get("to", ["/"])[0]
            self.send_body(302, b"", [("Location", target)], "text/plain")
        elif path.startswith("/bytes/"):
            self.send_body(200, b"x" * int(path.split("/")[2]), content_type="application/octet-stream")
        elif path.startswith("/ones/"):
            self.send_body(200, b"[" + b"1," * (int(path.split("/")[2]) - 1) + b"1]")
        elif path.startswith("/chunked/"):
            self.send_chunked([b"x" * int(path.split("/")[2])])
        elif path == "/endless":
            piece = b"x" * 65536
            start = time.monotonic()
            self.send_chunked(piece for _ in range(16384) if not STOP.is_set() and time.monotonic() - start < 60)
        elif path.startswith("/hex/"):
            # The answer is exactly the given bytes, well-formed text or not.
            self.send_body(200, bytes.fromhex(path.split("/")[2]), content_type="text/xml")
        elif path == "/lastmodified":
            self.echo(body, extra_headers=[("Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT")])
        else:
            self.echo(body)

    do_GET = do_PUT = do_POST = do_HEAD = do_DELETE = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 1024
    allow_reuse_address = True

    def handle_error(self, request, client_address):  # refused handshakes, dropped clients
        pass


def serve_tls(certificate, key):
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    return server


def main():
    # Handlers first: a stop request at any moment still runs the clean-up below.
    def stop(*_):
        STOP.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    folder = tempfile.mkdtemp(prefix="linkora-echo-")
    servers = []
    holders = []
    try:
        # The mapped IPv6 form reaches the same sockets under an address that does not count
        # as this machine (the proxy tests go through the proxy with it).
        good_cert, good_key = make_certificate(folder, "server", "127.0.0.1",
                                               "IP:127.0.0.1,IP:::ffff:127.0.0.1,DNS:localhost")
        wrong_cert, wrong_key = make_certificate(folder, "wrong", "wrong.example", "DNS:wrong.example")
        ca = os.path.join(folder, "ca.pem")
        with open(ca, "w") as out:
            for name in (good_cert, wrong_cert):
                with open(name) as part:
                    out.write(part.read())

        plain = Server(("127.0.0.1", 0), Handler)
        elsewhere = Server(("127.0.0.2", 0), Handler)
        secure = serve_tls(good_cert, good_key)
        wrong = serve_tls(wrong_cert, wrong_key)
        servers = [plain, elsewhere, secure, wrong]
        for server in servers:
            threading.Thread(target=server.serve_forever, daemon=True).start()

        # A listening socket that never accepts, its backlog filled: connects hang.
        blackhole = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        blackhole.bind(("127.0.0.1", 0))
        blackhole.listen(0)
        holders.append(blackhole)
        for _ in range(4):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect(blackhole.getsockname())
            except (BlockingIOError, OSError):
                pass
            holders.append(filler)

        print(json.dumps({
            "http": plain.server_address[1],
            "http_elsewhere": elsewhere.server_address[1],
            "https": secure.server_address[1],
            "https_wrongname": wrong.server_address[1],
            "blackhole": blackhole.getsockname()[1],
            "ca": ca,
            "dir": folder,
        }), flush=True)

        def watch_stdin():
            try:
                while sys.stdin.read(1):
                    pass
            except Exception:
                pass
            STOP.set()

        threading.Thread(target=watch_stdin, daemon=True).start()
        while not STOP.wait(0.2):
            pass
    finally:
        STOP.set()
        for server in servers:
            server.shutdown()
            server.server_close()
        for holder in holders:
            holder.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

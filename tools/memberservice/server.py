"""HTTP plumbing of the member service: the request object handed to handlers, responses, the
dispatch from a request to a catalogue service (or a download, or the control interface), fault
injection around it, and the threaded HTTP and HTTPS listeners.
"""

import email.parser
import email.policy
import json
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

import catalogue
import control
import downloads
import handlers_sd
import handlers_tv
from answers import BadRequest, Response, failure_response, json_response


# ---------------------------------------------------------------------------------------- request
class Call:
    """One request as the handlers see it."""

    def __init__(self, app, scheme, method, target, headers, body):
        self.app = app
        self.store = app.store
        self.scheme = scheme
        self.method = method
        parts = urlsplit(target)
        self.path = parts.path
        self.raw_query = parts.query
        self.query = dict(parse_qsl(parts.query, keep_blank_values=True))
        self.headers = headers          # case-insensitive (email.message.Message)
        self.body = body or b""
        self.variables = {}
        self.service = None
        self.group = None
        self.request_id = None
        # What the handler learnt about who is calling; recorded with the request.
        self.member_id = None
        self.din = None
        self.pin = None
        self._parts = None

    def header(self, name, default=""):
        value = self.headers.get(name)
        return default if value is None else value

    def text(self):
        return self.body.decode("utf-8", errors="replace")

    def json(self):
        try:
            return json.loads(self.text())
        except ValueError:
            raise BadRequest(400, "request body is not JSON")

    def form(self):
        return dict(parse_qsl(self.text(), keep_blank_values=True))

    def parts(self):
        """Multipart form parts as a list of dicts (name, filename, contentType, data)."""
        if self._parts is None:
            self._parts = []
            content_type = self.header("Content-Type")
            if content_type.lower().startswith("multipart/"):
                raw = b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + self.body
                message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(raw)
                for part in message.iter_parts():
                    self._parts.append({
                        "name": part.get_param("name", header="content-disposition"),
                        "filename": part.get_filename(),
                        "contentType": part.get_content_type(),
                        "data": part.get_payload(decode=True) or b""})
        return self._parts

    def part(self, name):
        for p in self.parts():
            if p["name"] == name:
                return p
        return None


# ------------------------------------------------------------------------------------------- app
class App:
    """Everything one service process holds; shared by its HTTP and HTTPS listeners."""

    def __init__(self, store, catalogue_document, config_path, config_revision=None, verbose=False):
        self.store = store
        self.catalogue = catalogue_document
        self.routes = catalogue.routes(catalogue_document)
        self.faults = control.FaultTable()
        # Bands registered at start and again after a reset (see known_bands).
        self.known_bands = []
        self.config_path = config_path
        self.initial_config_revision = config_revision
        self.reset_settings()
        self.verbose = verbose
        self.catalogue_path = None
        self.http_port = None
        self.https_port = None
        self.local_scheme = "https"
        self.cainfo = None
        self.handlers = {"tv": handlers_tv.HANDLERS, "sd": handlers_sd.HANDLERS}

    @property
    def base_url(self):
        """The address that local.json and the served documents use for the public host."""
        port = self.https_port if self.local_scheme == "https" else self.http_port
        return f"{self.local_scheme}://127.0.0.1:{port}"

    def find(self, call):
        """(group, service name, handler) for a request, or None."""
        for route in self.routes:
            variables = route.match(call.method, call.path, call.query)
            if variables is not None:
                call.variables = variables
                return route.group, route.name, self.handlers[route.group].get(route.name)
        found = downloads.find(call)
        if found:
            return None, found[0], found[1]
        return None

    def handle(self, call):
        if call.path.startswith("/_control/") or call.path == "/_control":
            try:
                return control.handle(self, call)
            except BadRequest as e:
                return json_response(e.status, {"error": str(e)})
        found = self.find(call)
        service = found[1] if found else None
        call.group, call.service = (found[0], found[1]) if found else (None, None)
        call.request_id, generation = self.store.record_request(
            call.scheme, service, call.method, call.path, call.raw_query,
            {k.lower(): v for k, v in call.headers.items()}, call.body)
        try:
            for p in call.parts():
                self.store.add_part(call.request_id, generation, p["name"], p["filename"], p["contentType"], p["data"])
        except Exception as e:       # a broken form still gets recorded as its raw body
            self.log(f"multipart parse failed: {e}")

        def normal(c):
            # A request held (by a fault's delay) across a reset belongs to a test that has ended:
            # answered now, it would act on the next one's members and records.
            if self.store.is_stale(generation):
                return Response(drop=True)
            if not found or found[2] is None:
                return Response(404, "no such service\n")
            try:
                return found[2](c)
            except BadRequest as e:
                return failure_response(c, e.status, str(e), e.error_code)

        fault = self.faults.take(service, call.path) if service else None
        response = control.fault_response(call, fault, normal) if fault else normal(call)
        self.store.finish_request(call.request_id, generation, 0 if response.drop else response.status,
                                  json.dumps(fault) if fault else None, call.member_id, call.din, call.pin)
        return response

    # --------------------------------------------------------------------------- settings
    def reset_settings(self):
        self.store.token_lifetime = 3600
        self.config_revision = self.initial_config_revision
        self.offer_software_update = False
        self.installer_arguments = []
        self.ephemeris_date = downloads.DEFAULT_EPHEMERIS_DATE
        self.first_use_picture_size = None

    def settings(self):
        return {"tokenLifetime": self.store.token_lifetime, "configRevision": self.config_revision,
                "offerSoftwareUpdate": self.offer_software_update, "installerArguments": list(self.installer_arguments),
                "ephemerisDate": self.ephemeris_date,
                "firstUsePictureSize": list(self.first_use_picture_size) if self.first_use_picture_size else None}

    def apply_settings(self, body):
        unknown = set(body) - set(self.settings())
        if unknown:
            raise BadRequest(400, "unknown settings: " + ", ".join(sorted(unknown)))
        if "tokenLifetime" in body:
            self.store.token_lifetime = int(body["tokenLifetime"])
        if "configRevision" in body:
            self.config_revision = None if body["configRevision"] is None else int(body["configRevision"])
        if "offerSoftwareUpdate" in body:
            offer = body["offerSoftwareUpdate"]
            if offer is True:
                offer = "optional"
            if offer not in (False, None, *downloads.SOFTWARE_UPDATE_KINDS):
                raise BadRequest(400, "offerSoftwareUpdate must be false, true, \"optional\" or \"required\"")
            self.offer_software_update = offer or False
        if "installerArguments" in body:
            arguments = body["installerArguments"]
            if not isinstance(arguments, list) or not all(isinstance(a, str) for a in arguments):
                raise BadRequest(400, "installerArguments must be a list of texts")
            self.installer_arguments = list(arguments)
        if "ephemerisDate" in body:
            self.ephemeris_date = int(body["ephemerisDate"])
        if "firstUsePictureSize" in body:
            size = body["firstUsePictureSize"]
            if size is not None and (not isinstance(size, list) or len(size) != 2
                                     or not all(isinstance(n, int) and 0 < n < 2 ** 31 for n in size)):
                raise BadRequest(400, "firstUsePictureSize must be null or [width, height]")
            self.first_use_picture_size = tuple(size) if size else None

    def describe(self):
        return {"ok": True, "http": self.http_port, "https": self.https_port, "base": self.base_url,
                "catalogue": self.catalogue_path, "cainfo": self.cainfo,
                "services": catalogue.service_names(self.catalogue)}

    def log(self, text):
        if self.verbose:
            print(f"[memberservice] {text}", file=sys.stderr, flush=True)


# ------------------------------------------------------------------------------------ listeners
class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VornMemberService/1.0"
    app = None            # set per server class
    scheme = "http"

    def log_message(self, fmt, *args):
        self.app.log(f"{self.scheme} {self.address_string()} " + (fmt % args))

    def _read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            data = bytearray()
            while True:
                line = self.rfile.readline(65537)
                size = int(line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline(65537) not in (b"\r\n", b"\n", b""):
                        pass
                    return bytes(data)
                data += self.rfile.read(size)
                self.rfile.readline(65537)
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _serve(self):
        body = self._read_body()
        call = Call(self.app, self.scheme, self.command, self.path, self.headers, body)
        try:
            response = self.app.handle(call)
        except Exception as e:      # a bug in a handler: answer 500 and keep serving
            import traceback
            traceback.print_exc()
            response = Response(500, f"internal error: {e}\n")
        if response.endless:
            self._send_endless(response)
            return
        if response.drop:
            self.close_connection = True
            try:
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.send_response(response.status)
        self.send_header("Content-Type", response.content_type)
        self.send_header("Content-Length", str(len(response.body)))
        for name, value in response.headers.items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD" and response.status not in (204, 304):
            self.wfile.write(response.body[:len(response.body) // 2] if response.cut else response.body)
        if response.cut:
            self.close_connection = True

    def _send_endless(self, response):
        """An answer that never ends: its beginning, then filler at ENDLESS_RATE until the client
        hangs up, or until ENDLESS_SECONDS or ENDLESS_MOST_BYTES have passed (the stream is then
        cut off without its end), so that no test's stream outlives it."""
        self.close_connection = True
        chunked = response.endless == "chunked"
        self.send_response(response.status)
        self.send_header("Content-Type", response.content_type)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(ENDLESS_DECLARED_LENGTH))
        self.end_headers()
        if self.command == "HEAD":
            return
        start = time.monotonic()
        sent = 0
        piece = response.body
        try:
            while sent < ENDLESS_MOST_BYTES and time.monotonic() - start < ENDLESS_SECONDS:
                data = piece + ENDLESS_FILLER
                piece = b""
                self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data) if chunked else data)
                sent += len(data)
                ahead = sent / ENDLESS_RATE - (time.monotonic() - start)
                if ahead > 0:
                    time.sleep(ahead)
        except CLIENT_GONE + (OSError,):
            pass

    do_GET = do_POST = do_PUT = do_HEAD = do_DELETE = _serve


# An endless answer (the fault bodies "endless" and "huge"): how fast it comes, for how long and
# how much at most, and the length that "huge" declares (1 TiB).
ENDLESS_RATE = 32 * 1024 * 1024
ENDLESS_SECONDS = 150
ENDLESS_MOST_BYTES = ENDLESS_RATE * ENDLESS_SECONDS
ENDLESS_DECLARED_LENGTH = 1 << 40
ENDLESS_FILLER = b"0123456789abcdef" * 4096


# Errors that mean the client went away: resets, broken pipes, TLS ends and time-outs.
CLIENT_GONE = (ConnectionError, ssl.SSLError, TimeoutError)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, ssl_context=None):
        self.ssl_context = ssl_context
        super().__init__(address, handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the request's own thread, so a silent client cannot stall accept.
        if self.ssl_context is None:
            return super().finish_request(request, client_address)
        try:
            request.settimeout(30)
            tls = self.ssl_context.wrap_socket(request, server_side=True)
            tls.settimeout(None)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        # A client that hangs up (a cancelled transfer, a refused certificate) is no fault of
        # the service: stay quiet for it, subclasses included (ssl.SSLEOFError, socket.timeout).
        if isinstance(sys.exc_info()[1], CLIENT_GONE):
            return
        super().handle_error(request, client_address)


def make_server(app, port, scheme, certfile=None, keyfile=None):
    handler = type(f"{scheme.capitalize()}Handler", (Handler,), {"app": app, "scheme": scheme})
    context = None
    if scheme == "https":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certfile, keyfile)
    server = Server(("127.0.0.1", port), handler, context)
    thread = threading.Thread(target=server.serve_forever, name=f"{scheme}-listener", daemon=True)
    thread.start()
    return server


def wait_forever(servers, stop=None):
    """Serves until interrupted, or until `stop` (a threading.Event) is set."""
    try:
        while not (stop.wait(3600) if stop is not None else time.sleep(3600)):
            pass
    except KeyboardInterrupt:
        pass
    finally:
        for s in servers:
            s.shutdown()

"""Python client of the local member service, for tests and scripts.

    from client import MemberService
    with MemberService.start(data_home=tmp) as ms:
        ms.control.set_fault("get-profile", body="invalid_token", count=1)
        answer = ms.call("tv", "get-profile", {"access-token": token})
        uploads = ms.control.uploads("sync")

`MemberService.start` runs memberservice.py in a child process and reads its --print-ports line;
`Control` speaks the /_control/ interface; `MemberService.call` sends a catalogue service the way
the program builds it from local.json (placeholders, group headers, host credentials).
"""

import base64
import urllib.parse
import json
import os
import re
import ssl
import subprocess
import sys
import urllib.error
import urllib.request
from urllib.parse import quote, urlencode

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from parentbound import ending_with_parent  # noqa: E402


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    @property
    def text(self):
        return self.body.decode("utf-8", errors="replace")

    def json(self):
        return json.loads(self.text)

    def __repr__(self):
        return f"Answer({self.status}, {self.text[:200]!r})"


def open_request(url, method="GET", body=None, headers=None, cafile=None, timeout=30):
    """One HTTP(S) request whose answer is read as it comes: the open response (a file object
    with `status` and `headers`; close it), whatever its status."""
    if isinstance(body, (dict, list)):
        body = json.dumps(body).encode()
        headers = dict(headers or {}, **{"Content-Type": "application/json"})
    elif isinstance(body, str):
        body = body.encode()
    req = urllib.request.Request(url, data=body, method=method, headers=headers or {})
    context = ssl.create_default_context(cafile=cafile) if url.startswith("https:") else None
    try:
        return urllib.request.urlopen(req, timeout=timeout, context=context)
    except urllib.error.HTTPError as e:
        return e


def request(url, method="GET", body=None, headers=None, cafile=None, timeout=30):
    """One HTTP(S) request; any status comes back as an Answer (no exception for 4xx/5xx)."""
    with open_request(url, method, body, headers, cafile, timeout) as r:
        return Answer(r.status, dict(r.headers), r.read())


class Control:
    """The service's /_control/ interface."""

    def __init__(self, base, cafile=None):
        self.base = base.rstrip("/")
        self.cafile = cafile

    def _do(self, method, path, body=None, raw=None, content_type=None):
        if raw is not None:
            answer = request(self.base + "/_control/" + path, method, raw,
                             {"Content-Type": content_type or "application/octet-stream"}, self.cafile)
        else:
            answer = request(self.base + "/_control/" + path, method, body if body is not None else None,
                             None, self.cafile)
        if answer.status != 200:
            raise RuntimeError(f"control {method} {path}: {answer.status} {answer.text}")
        return answer.json()

    def health(self):
        return self._do("GET", "health")

    def reset(self):
        return self._do("POST", "reset", {})

    def state(self):
        return self._do("GET", "state")

    def secrets(self):
        """Every PIN, token and hash issued since the service started: {"pins", "tokens", "hashes"}."""
        return self._do("GET", "secrets")

    def settings(self, **values):
        return self._do("POST", "settings", values)

    # faults
    def set_fault(self, service, **spec):
        """`service` is a service or download name, a path or "*"; status=, body= ("invalid_token",
        "invalid_grant", "malformed", "truncated", "empty", "failure", "endless", "huge"), text=, contentType=,
        errorCode=, errorMessage=, delay= (s), drop=True, count= (calls), skip= (calls that pass first), digest= ("wrong",
        "missing", "short": the served configuration document's digest of the firmware image)."""
        return self._do("POST", "faults", dict(spec, service=service))

    def clear_faults(self, service=None):
        return self._do("DELETE", "faults" + (f"/{quote(service, safe='')}" if service else ""))

    def faults(self):
        return self._do("GET", "faults")

    # recorded traffic
    def requests(self, service=None, since=0, path=None):
        query = urlencode({k: v for k, v in (("service", service), ("since", since), ("path", path)) if v})
        return self._do("GET", "requests" + ("?" + query if query else ""))

    def uploads(self, service=None, since=0):
        query = urlencode({k: v for k, v in (("service", service), ("since", since)) if v})
        return self._do("GET", "uploads" + ("?" + query if query else ""))

    def kept(self, kind=None, din=None):
        """The second-band documents the service accepted: [{"din", "kind", "document"}]."""
        query = urlencode({k: v for k, v in (("kind", kind), ("din", din)) if v})
        return self._do("GET", "kept" + ("?" + query if query else ""))

    def records(self, din=None):
        """How often the service accepted each device record: {"records": {id: n}, "duplicates": [id]}."""
        return self._do("GET", "records" + ("?" + urlencode({"din": din}) if din else ""))

    def watch_runs(self, since=0):
        return self._do("GET", "watch-runs" + (f"?since={since}" if since else ""))

    def error_reports(self, since=0):
        return self._do("GET", "error-reports" + (f"?since={since}" if since else ""))

    # state
    def create_member(self, **fields):
        return self._do("POST", "members", fields)

    def update_member(self, member_id, **fields):
        return self._do("POST", f"members/{member_id}", fields)

    def set_pin(self, pin=None, status="unconfirmed", replacement=None, member_id=None):
        return self._do("POST", "pins", {"pin": pin, "status": status, "replacement": replacement,
                                         "memberId": member_id})

    def confirm_pin(self, pin, **member):
        return self._do("POST", "pins/confirm", dict(member, pin=pin))

    def create_device(self, **fields):
        return self._do("POST", "devices", fields)

    def update_device(self, din, **fields):
        return self._do("POST", f"devices/{din}", fields)

    def setup_device(self, **fields):
        """din=/udi=/serial=, member fields or memberId=, dailyGoal=, nextDailyGoal=, band_name=, event="""
        return self._do("POST", "devices/setup", fields)

    def add_event(self, udi, event_type="setup_complete", payload=None):
        return self._do("POST", "events", {"udi": udi, "eventType": event_type, "payload": payload or {}})

    def create_goal(self, member_id, **fields):
        return self._do("POST", "goals", dict(fields, memberId=member_id))

    def set_goal_progress(self, challenge_id, progress):
        return self._do("POST", f"goals/{challenge_id}", {"progress": progress})

    def issue_tokens(self, din):
        return self._do("POST", "tokens", {"din": din})

    def expire_tokens(self, token=None, kind="access"):
        return self._do("POST", "tokens/expire", {"token": token, "kind": kind})

    def advance_clock(self, seconds):
        return self._do("POST", "clock", {"advance": seconds})

    def put_file(self, path, data, content_type="application/octet-stream"):
        return self._do("PUT", "files/" + path.lstrip("/"), raw=data, content_type=content_type)

    def delete_file(self, path):
        return self._do("DELETE", "files/" + path.lstrip("/"))


PLACEHOLDER = re.compile(r"\$\{([^}]*)\}")


class MemberService:
    """A running service: its ports, its local.json and a Control client."""

    def __init__(self, info, process=None):
        self.info = info
        self.process = process
        self.http = info["http"]
        self.https = info["https"]
        self.base = info["base"]
        self.cainfo = info["cainfo"]
        self.catalogue_path = info.get("catalogue")
        self.control = Control(f"http://127.0.0.1:{self.http}")
        self.catalogue = None
        if self.catalogue_path:
            with open(self.catalogue_path, encoding="utf-8") as f:
                self.catalogue = json.load(f)

    @classmethod
    def start(cls, state_dir=None, data_home=None, args=(), timeout=30):
        command = [sys.executable, os.path.join(HERE, "memberservice.py"), "--print-ports"]
        if state_dir:
            command += ["--state-dir", state_dir]
        if data_home:
            command += ["--data-home", data_home]
        command += list(args)
        process = subprocess.Popen(ending_with_parent(command), stdout=subprocess.PIPE, text=True)
        line = process.stdout.readline()
        if not line:
            process.wait(timeout)
            process.stdout.close()
            raise RuntimeError(f"member service did not start (exit {process.returncode})")
        return cls(json.loads(line), process)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process and self.process.stdout:
            self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def call(self, group, service, variables=None, body=None, headers=None, pin_body=None):
        """Sends catalogue service `group`/`service` as the program builds it from local.json."""
        return request(*self.service_request(group, service, variables, body, headers, pin_body), self.cainfo)

    def open_call(self, group, service, variables=None, body=None, headers=None, pin_body=None):
        """The same call, its answer left open to be read as it comes (see open_request)."""
        return open_request(*self.service_request(group, service, variables, body, headers, pin_body), self.cainfo)

    def service_request(self, group, service, variables=None, body=None, headers=None, pin_body=None):
        """(url, method, body, headers) of catalogue service `group`/`service` as the program
        builds it from local.json: placeholders, group headers, host credentials."""
        root = self.catalogue
        scope = root.get(group, root)
        definition = scope[service]
        variables = variables or {}

        def value(match):
            name = match.group(1)
            for source in (variables, scope, root):
                if isinstance(source.get(name), str):
                    return source[name]
            return "not-found"

        url = PLACEHOLDER.sub(value, definition["url"])
        all_headers = dict(definition.get("headers", scope.get("headers", {})))
        # Host credentials are named after the origin they belong to (scheme, host, port).
        parts = urllib.parse.urlsplit(url)
        key = f"{parts.scheme}://{parts.netloc.rpartition('@')[2]}"
        host = scope.get(key) if isinstance(scope.get(key), dict) else root.get(key)
        if isinstance(host, dict):
            token = base64.b64encode(f"{host['username']}:{host['password']}".encode()).decode()
            all_headers["Authorization"] = "Basic " + token
        all_headers.update(headers or {})
        if pin_body is not None:
            body = "pin=" + pin_body
            all_headers.setdefault("Content-Type", "application/x-www-form-urlencoded")
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        return url, definition["method"].upper(), body, all_headers

    def get(self, path, headers=None, https=False, method="GET"):
        return request(self.address(path, https), method, None, headers, self.cainfo)

    def open_get(self, path, headers=None, https=False, method="GET"):
        """The same request, its answer left open to be read as it comes (see open_request)."""
        return open_request(self.address(path, https), method, None, headers, self.cainfo)

    def address(self, path, https=False):
        base = f"https://127.0.0.1:{self.https}" if https else f"http://127.0.0.1:{self.http}"
        return base + path

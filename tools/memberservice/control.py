"""Faults and the control interface of the member service.

Faults: a test names a service (a catalogue service name such as "get-profile" or "generate_pin",
a download such as "config", "firmware", "software-update", "ephemeris", "attaboy", "ping", a path
such as "/vornnet/firmware/torvane/torvane-main-V1.170.bin", or "*" for every service) and how its
next answers go wrong: an HTTP status, a body kind ("invalid_token", "invalid_grant", "malformed",
"truncated", "cut", "empty", "failure", "endless", "huge"), a raw body, a delay, a dropped connection, or a redirect, for a number of calls
or until cleared. A firmware fault can also damage the digest that the served configuration
document gives for the image ("digest"); the document is damaged while the fault stands, the image
requests themselves are answered normally unless the fault says more.

Control: JSON endpoints under /_control/ that set the service's state up, inject faults and read back
what the program sent. README.md lists them.
"""

import base64
import hashlib
import io
import json
import threading
import time
import zipfile
import zlib
from urllib.parse import unquote

import known_bands
from answers import BadRequest, Response, json_response, xml_element, xml_response

FAULT_KEYS = {"status", "body", "text", "contentType", "errorCode", "errorMessage", "delay", "drop", "count",
              "digest", "skip", "location"}
BODY_KINDS = {"invalid_token", "invalid_grant", "malformed", "truncated", "cut", "empty", "failure", "endless", "huge"}
# The answers that never end: how each is sent (answers.Response).
ENDLESS_KINDS = {"endless": "chunked", "huge": "declared"}
DIGEST_KINDS = {"wrong", "missing", "short"}
# Keys that change the served configuration document, not the answer to a request.
DOCUMENT_KEYS = {"digest"}
FIRMWARE_PREFIX = "/vornnet/firmware/"


class FaultTable:
    def __init__(self):
        self.lock = threading.Lock()
        self.faults = {}

    def set(self, service, spec):
        unknown = set(spec) - FAULT_KEYS
        if unknown:
            raise BadRequest(400, "unknown fault keys: " + ", ".join(sorted(unknown)))
        if spec.get("body") is not None and spec["body"] not in BODY_KINDS:
            raise BadRequest(400, "body must be one of " + ", ".join(sorted(BODY_KINDS)))
        if spec.get("digest") is not None and spec["digest"] not in DIGEST_KINDS:
            raise BadRequest(400, "digest must be one of " + ", ".join(sorted(DIGEST_KINDS)))
        with self.lock:
            self.faults[service] = dict(spec)

    def take(self, service, path=None):
        """The fault for this call (counting it down), or None. A fault set for the request's path
        comes before one for its service, which comes before "*"."""
        with self.lock:
            for key in (path, service, "*"):
                spec = self.faults.get(key) if key else None
                if spec is None or not set(spec) - DOCUMENT_KEYS - {"count", "skip"}:
                    continue
                if spec.get("skip"):                # the first calls pass: the fault hits a chosen one
                    spec["skip"] -= 1
                    return None
                if spec.get("count") is not None:
                    spec["count"] -= 1
                    if spec["count"] <= 0:
                        del self.faults[key]
                fault = dict(spec, service=key)
                fault.pop("count", None)
                fault.pop("skip", None)
                return fault
            return None

    def digest(self, path):
        """How the served configuration document damages the digest of a firmware path ("wrong",
        "missing", "short") or None. Not counted down: the program reads the document once."""
        with self.lock:
            for key in (path, "firmware", "*"):
                fault = self.faults.get(key)
                if fault and fault.get("digest") and (key == path or path.startswith(FIRMWARE_PREFIX)):
                    return fault["digest"]
            return None

    def installer_digest(self, key):
        """How the served document damages the digest of an installer (by its path or
        "software-update"), or None."""
        with self.lock:
            fault = self.faults.get(key)
            return fault.get("digest") if fault else None

    def list(self):
        with self.lock:
            return {k: dict(v) for k, v in self.faults.items()}

    def clear(self, service=None):
        with self.lock:
            if service is None:
                self.faults.clear()
            else:
                self.faults.pop(service, None)


def fault_response(call, fault, normal):
    """The answer under a fault; `normal` answers the call as if there were none."""
    if fault.get("delay"):
        time.sleep(float(fault["delay"]))
    if fault.get("drop"):
        return Response(drop=True)
    if "location" in fault:                     # sent on, as a front server would
        return Response(fault.get("status", 307), b"", headers={"Location": fault["location"]})
    kind = fault.get("body")
    if kind is None and ("errorCode" in fault or "errorMessage" in fault):
        kind = "failure"
    if kind is None and "text" not in fault and "status" not in fault:
        return normal(call)                     # a delay alone
    if "text" in fault:
        return Response(fault.get("status", 200), fault["text"],
                        fault.get("contentType", "text/plain; charset=utf-8"))
    xml = call.group == "sd" and call.service != "error-report-service"
    if kind in ENDLESS_KINDS:                   # a beginning in the answer's own form, then no end
        status = fault.get("status", 200)
        if xml:
            return Response(status, '<?xml version="1.0" encoding="UTF-8"?>\n<response><status>success</status><pad>',
                            "application/xml; charset=utf-8", endless=ENDLESS_KINDS[kind])
        if call.group is None:
            return Response(status, b"", normal(call).content_type, endless=ENDLESS_KINDS[kind])
        return Response(status, '{"result": "success", "pad": "', "application/json; charset=utf-8",
                        endless=ENDLESS_KINDS[kind])
    if kind == "truncated":                     # the real answer cut short; its length says so
        answer = normal(call)
        answer.body = answer.body[:len(answer.body) // 2]
        answer.status = fault.get("status", answer.status)
        return answer
    if kind == "cut":                           # the real answer, its whole length declared, cut off halfway
        answer = normal(call)
        answer.status = fault.get("status", answer.status)
        answer.cut = True
        return answer
    if kind == "malformed":
        status = fault.get("status", 200)
        if call.group is None:                  # a download: the real file, damaged
            answer = normal(call)
            body = bytearray(answer.body)
            if body:
                body[len(body) // 2] ^= 0xFF
                del body[len(body) * 3 // 4:]
            answer.body, answer.status = bytes(body), status
            return answer
        if xml:
            return Response(status, "<response><status>success</status><pin>12", "application/xml")
        return Response(status, '{"result": "success", "access_token": ', "application/json")
    if kind == "empty":
        return Response(fault.get("status", 200), b"", "application/json")
    if kind in ("invalid_token", "invalid_grant"):
        status = fault.get("status", 401)
        if xml:
            return xml_response(status, xml_element("response", [("status", "failure"), ("error", kind)]))
        return json_response(status, {"error": kind, "error_description": "injected fault"})
    status = fault.get("status", 500)
    message = fault.get("errorMessage", "injected fault")
    if xml:
        return xml_response(status, xml_element("response", [("status", "failure"), ("error", message)]))
    if call.group == "tv" or call.service == "error-report-service":
        return json_response(status, {"result": "failure", "errorCode": fault.get("errorCode", "0x00100500"),
                                      "errorMessage": message})
    return Response(status, message + "\n")


# --------------------------------------------------------------------------------- control API
def _member_for(store, body):
    """The member a control call names: "memberId", else one found by "email", else a new one."""
    if body.get("memberId") is not None:
        member = store.member(int(body["memberId"]))
        if member is None:
            raise BadRequest(404, "no such member")
        return member
    if body.get("email"):
        member = store.find_member(body["email"])
        if member:
            return member
    return store.create_member(**body)


def setup_device(store, body):
    """Completes a band's web setup: links it to a member and queues its "setup_complete" event."""
    device = store.device(din=body.get("din"), udi=body.get("udi"), serial=body.get("serial"))
    if device is None:
        raise BadRequest(404, "no such device")
    member = _member_for(store, body.get("member") or body)
    store.update_device(device["din"], memberId=member["id"])
    event_id = None
    if body.get("event", True):
        payload = {k: body[k] for k in ("dailyGoal", "nextDailyGoal", "band_name") if k in body}
        event_id = store.add_event(device["userDeviceId"], "setup_complete", payload)
    return {"device": store.device(din=device["din"]), "member": member, "eventId": event_id}


def confirm_pin(store, body):
    pin = body.get("pin")
    if not pin:
        raise BadRequest(400, "pin missing")
    member = _member_for(store, body.get("member") or body)
    return {"pin": store.set_pin(pin, "confirmed", member["id"]), "member": member}


def _body(call):
    if not call.body:
        return {}
    body = call.json()
    if not isinstance(body, dict):
        raise BadRequest(400, "control bodies are JSON objects")
    return body


def _zip_entries(data):
    """The entry names of an archive whose every CRC checks out; None when it is no such archive."""
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            if archive.testzip() is not None:
                return None
            return archive.namelist()
    except (zipfile.BadZipFile, OSError, ValueError, zlib.error):
        return None


def error_reports(store, since=0):
    """The error reports received, oldest first: the metadata text (and its JSON when it parses),
    the archive's bytes and entry names, and the answered status."""
    out = []
    for r in store.requests(service="error-report-service", since=since):
        parts = {p["name"]: p for p in r["parts"]}
        metadata = parts.get("metadata")
        text = metadata["text"] if metadata else None
        try:
            parsed = json.loads(text) if text is not None else None
        except ValueError:
            parsed = None
        archive = parts.get("error-report.zip")
        data = b""
        if archive:
            data = base64.b64decode(archive["base64"]) if archive["base64"] else (archive["text"] or "").encode()
        out.append({"id": r["id"], "status": r["status"], "accept": r["headers"].get("accept"),
                    "parts": [p["name"] for p in r["parts"]], "metadata": text, "metadataJson": parsed,
                    "archiveSize": len(data) if archive else None,
                    "archiveBase64": base64.b64encode(data).decode("ascii") if archive else None,
                    "archiveEntries": _zip_entries(data) if archive else None})
    return out


def record_ids(kind, document):
    """The stable ids of the device records one kept document carries, so that a record sent
    twice is seen as one: a first-generation band's activity carries its minute samples (by
    offset, from the end it names back over its sample count), a second-generation band's
    activity its token, a session its start time; a wrist unit's workout and a watch's run are
    known by the digest of their text."""
    if isinstance(document, dict):
        if kind == "activity" and isinstance(document.get("sampleCount"), int):
            end = document.get("lastSyncOffset", 0)
            return [f"sample:{offset}" for offset in range(end - document["sampleCount"], end)]
        if kind == "activity" and "lso" in document:
            return [f"activity:{document['lso']}"]
        if kind == "session" and "startTime" in document:
            return [f"session:{document['startTime']}"]
    text = document if isinstance(document, str) else json.dumps(document, sort_keys=True)
    return [f"{kind}:" + hashlib.sha1(text.encode("utf-8")).hexdigest()[:16]]


def upload_records(store, din=None):
    """How often the service accepted each device record: {"records": {id: times}, "duplicates":
    the ids it accepted more than once}."""
    counts = {}
    for kept in store.kept(din=din):
        for record in record_ids(kept["kind"], kept["document"]):
            counts[record] = counts.get(record, 0) + 1
    return {"records": counts, "duplicates": sorted(r for r, n in counts.items() if n > 1)}


def watch_runs(store, since=0):
    """The runs the GPS watch uploaded and the service kept (answered with an activity id), oldest
    first: the activity id, the PIN and serial number they came with, the run document and the
    sizes and bytes of its GPS track and accelerometer data."""
    out = []
    for r in store.requests(service="kestrow/sync", since=since):
        if r["status"] != 200:
            continue
        parts = {p["name"]: p for p in r["parts"]}
        run = parts.get("runXML")

        def binary(name):
            p = parts.get(name)
            if p is None:
                return None, None
            data = base64.b64decode(p["base64"]) if p["base64"] else (p["text"] or "").encode()
            return len(data), base64.b64encode(data).decode("ascii")

        gps_size, gps = binary("rawGpsData")
        accel_size, accel = binary("accelData")
        out.append({"activityId": str(r["id"]), "pin": r["headers"].get("pin"), "muid": r["headers"].get("muid"),
                    "firmware": r["headers"].get("firmware"), "runXML": run["text"] if run else None,
                    "gpsSize": gps_size, "gpsBase64": gps, "accelSize": accel_size, "accelBase64": accel})
    return out


def handle(app, call):
    store = app.store
    path = call.path[len("/_control"):].strip("/")
    parts = [unquote(p) for p in path.split("/")] if path else []
    method = call.method
    head = parts[0] if parts else ""
    rest = parts[1:]

    if head in ("", "health") and method in ("GET", "HEAD"):
        return json_response(200, app.describe())
    if head == "reset" and method == "POST":
        store.reset()
        app.faults.clear()
        app.reset_settings()
        known_bands.register(store, app.known_bands)
        return json_response(200, {"ok": True})
    if head == "state" and method == "GET":
        return json_response(200, store.dump())
    if head == "secrets" and method == "GET":
        return json_response(200, store.issued())

    if head == "faults":
        if method == "GET":
            return json_response(200, app.faults.list())
        if method == "DELETE":
            app.faults.clear(rest[0] if rest else call.query.get("service"))
            return json_response(200, app.faults.list())
        if method == "POST":
            body = _body(call)
            service = body.pop("service", None) or (rest[0] if rest else None)
            if not service:
                raise BadRequest(400, "service missing")
            app.faults.set(service, body)
            return json_response(200, app.faults.list())

    if head in ("requests", "uploads") and method == "GET":
        return json_response(200, store.requests(
            service=call.query.get("service"), uploads_only=(head == "uploads"),
            since=int(call.query.get("since", 0)), limit=int(call.query.get("limit", 1000)),
            path=call.query.get("path")))

    if head == "kept" and method == "GET":
        return json_response(200, store.kept(din=call.query.get("din"), kind=call.query.get("kind")))
    if head == "records" and method == "GET":
        return json_response(200, upload_records(store, din=call.query.get("din")))
    if head == "watch-runs" and method == "GET":
        return json_response(200, watch_runs(store, int(call.query.get("since", 0))))

    if head == "error-reports" and method == "GET":
        return json_response(200, error_reports(store, int(call.query.get("since", 0))))

    if head == "members":
        if method == "GET":
            return json_response(200, store.dump()["members"])
        if method == "POST" and not rest:
            return json_response(200, store.create_member(**_body(call)))
        if method == "POST" and rest:
            member = store.update_member(int(rest[0]), **_body(call))
            return json_response(200 if member else 404, member or {"error": "no such member"})

    if head == "pins" and method == "POST":
        body = _body(call)
        if rest == ["confirm"]:
            return json_response(200, confirm_pin(store, body))
        pin = body.get("pin") or store.new_pin()
        return json_response(200, store.set_pin(pin, body.get("status", "unconfirmed"),
                                                body.get("memberId"), body.get("replacement")))

    if head == "devices" and method == "POST":
        body = _body(call)
        if rest == ["setup"]:
            return json_response(200, setup_device(store, body))
        if not rest:
            device = store.create_device(body)
            if body.get("memberId") is not None:
                device = store.update_device(device["din"], memberId=int(body["memberId"]))
            return json_response(200, device)
        device = store.update_device(rest[0], **body)
        return json_response(200 if device else 404, device or {"error": "no such device"})

    if head == "events" and method == "POST":
        body = _body(call)
        if not body.get("udi"):
            raise BadRequest(400, "udi missing")
        event_id = store.add_event(body["udi"], body.get("eventType", "setup_complete"), body.get("payload", {}))
        return json_response(200, {"id": event_id})

    if head == "goals" and method == "POST":
        body = _body(call)
        if rest:
            goal = store.set_goal_progress(rest[0], body.get("progress", 0.0))
            return json_response(200 if goal else 404, goal or {"error": "no such goal"})
        return json_response(200, store.put_goal(int(body["memberId"]), body))

    if head == "tokens" and method == "POST":
        body = _body(call)
        if rest == ["expire"]:
            return json_response(200, {"expired": store.expire_tokens(body.get("token"), body.get("kind", "access"))})
        device = store.device(din=body.get("din"))
        if device is None:
            raise BadRequest(404, "no such device")
        return json_response(200, store.issue_tokens(device["din"], device["memberId"]))

    if head == "clock" and method == "POST":
        return json_response(200, {"offset": store.advance_clock(_body(call).get("advance", 0))})

    if head == "settings":
        if method == "POST":
            app.apply_settings(_body(call))
        return json_response(200, app.settings())

    if head == "files" and rest:
        target = "/" + "/".join(rest)
        if method == "PUT":
            store.put_file(target, call.body, call.header("Content-Type", "application/octet-stream"))
            return json_response(200, {"path": target, "size": len(call.body)})
        if method == "DELETE":
            return json_response(200, {"deleted": store.delete_file(target)})

    raise BadRequest(404, f"no control endpoint {method} /_control/{path}")

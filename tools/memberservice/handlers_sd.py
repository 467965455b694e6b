"""Services of the catalogue group "sd": the PIN, token and upload calls of the shoe-sensor band,
the GPS watch and the sensor-puck charger, and the error-report upload.

The program reads these answers as XML: the text of named children of the top element, with a
"status" child that begins with "success" when the call was accepted. The error-report upload asks
for JSON (its request carries "Accept: application/json").
"""

import time
import xml.etree.ElementTree as ET

from answers import BadRequest, json_response, xml_element, xml_escape, xml_response


def ok(tag="response", *children):
    return xml_response(200, xml_element(tag, [("status", "success")] + list(children)))


def refused(status, message, tag="response"):
    return xml_response(status, xml_element(tag, [("status", "failure"), ("error", message)]))


def known_pin(call, pin):
    """The PIN record, or raise a refusal when the service never issued that PIN."""
    call.pin = pin or None
    record = call.store.pin(pin) if pin else None
    if record is None:
        raise BadRequest(403, f"unknown pin '{pin}'")
    call.member_id = record["member_id"]
    return record


def body_pin(call):
    return call.form().get("pin", "")


def date_of_birth_text(ms):
    """The member's birthday as month/day/year."""
    t = time.gmtime(ms / 1000)
    return f"{t.tm_mon:02d}/{t.tm_mday:02d}/{t.tm_year}"


# ------------------------------------------------------------------------------------- PINs
def generate_pin(call):
    pin = call.store.new_pin()
    call.pin = pin
    return ok("response", ("pin", pin))


def get_pin_status(call):
    pin = body_pin(call)
    if not pin:
        raise BadRequest(400, "pin missing")
    call.pin = pin
    record = call.store.pin(pin)
    if record is None:
        return ok("response", ("pin", pin), ("pinStatus", "unknown"))
    status = record["status"]
    if status == "replace":
        new_pin = record["replacement"] or call.store.new_pin()
        if record["replacement"] is None:
            call.store.set_pin(pin, "replace", replacement=new_pin)
        return ok("response", ("pinStatus", "replace"), ("pin", new_pin))
    if status == "confirmed":
        member = call.store.member(record["member_id"])
        call.member_id = member["id"]
        return ok("response", ("pin", pin), ("pinStatus", "confirmed"), ("email", member["email"]),
                  ("screenName", member["screenName"]), ("gender", member["gender"]),
                  ("dateOfBirth", date_of_birth_text(member["dateOfBirth"])))
    return ok("response", ("pin", pin), ("pinStatus", status))


def generate_token(call):
    record = known_pin(call, body_pin(call))
    if record["status"] not in ("confirmed", "unconfirmed"):
        raise BadRequest(403, f"pin is {record['status']}")
    token = call.store.issue_onetime(None, record["member_id"])
    return ok("response", ("token", token))


def hashme(call):
    pin = call.variables.get("pin", "")
    known_pin(call, pin)
    return ok("response", ("hash", call.store.issue_hash(pin)))


def sync_complete(call):
    known_pin(call, body_pin(call))
    return ok("response")


# ---------------------------------------------------------------------------------- uploads
def dalrit_sync(call):
    known_pin(call, call.header("pin"))
    try:
        ET.fromstring(call.body)
    except ET.ParseError:
        raise BadRequest(400, "workout is not well-formed XML")
    call.store.keep_document(call.header("pin"), "workout", call.text())
    return ok("response", ("workoutId", f"wo-{call.request_id}"))


def kestrow_sync(call):
    known_pin(call, call.header("pin"))
    run = call.part("runXML")
    if run is None:
        raise BadRequest(400, "runXML part missing")
    try:
        ET.fromstring(run["data"])
    except ET.ParseError:
        raise BadRequest(400, "runXML is not well-formed XML")
    data = run["data"]
    call.store.keep_document(call.header("pin"), "run", data.decode("utf-8", "replace") if isinstance(data, bytes) else data)
    return xml_response(200, f"<activityId>{call.request_id}</activityId>")


def userinfo(call):
    record = known_pin(call, call.header("pin"))
    member = call.store.member(record["member_id"]) if record["status"] == "confirmed" else None
    if member is None:
        return refused(200, "no member linked to this pin", "userinfo")
    records = member["records"]
    all_time = xml_element("allTime", records.items())
    return xml_response(200, f"<userinfo><status>success</status><screenName>{xml_escape(member['screenName'])}"
                             f"</screenName>{all_time}</userinfo>")


def error_report(call):
    if call.part("metadata") is None:
        return json_response(400, {"result": "failure", "errorMessage": "metadata part missing"})
    return json_response(200, {"result": "success", "reportId": call.request_id})


HANDLERS = {
    "generate_pin": generate_pin,
    "get_pin_status": get_pin_status,
    "generate_token": generate_token,
    "hashme": hashme,
    "sync_complete": sync_complete,
    "dalrit/sync": dalrit_sync,
    "kestrow/sync": kestrow_sync,
    "userinfo": userinfo,
    "error-report-service": error_report,
}

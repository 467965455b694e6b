"""Services of the catalogue group "tv": the wristbands' JSON web calls.

Each handler takes the request (`server.Call`) and answers a `Response`. The forms follow what the
program reads: 200 with the expected members; 401 {"error": "invalid_token"} for a dead access
token; {"result": "failure", "errorCode", "errorMessage"} for a refusal of the service itself.
"""

import json
import re
import time

from answers import BadRequest, json_response

ACCESS_TOKEN_NOT_FOUND = "Access Token not found for the Device Information supplied"
USER_DOES_NOT_EXIST = ("0x00101501", "vornnet user does not exist.")
GOAL_BELOW_PROGRESS = "0x00101B03"      # service error code 1055491


def failure(status, code, message):
    return json_response(status, {"result": "failure", "errorCode": code, "errorMessage": message})


def invalid_token(reason):
    return json_response(401, {"error": "invalid_token", "error_description": f"access token {reason}"})


class Refused(Exception):
    def __init__(self, response):
        super().__init__("refused")
        self.response = response


def authorise(call):
    """The member behind the call's access token; raises Refused with the answer otherwise."""
    authorization = call.header("Authorization")
    token = (call.variables.get("access-token") or call.query.get("access_token")
             or (authorization[7:].strip() if authorization.startswith("Bearer ") else ""))
    row, reason = call.store.check_token(token, "access")
    if row is None:
        raise Refused(invalid_token(reason))
    call.din = row["din"]
    device = call.store.device(din=row["din"])
    member = call.store.member(device["memberId"] if device else row["member_id"])
    if member is None:
        raise Refused(failure(404, *USER_DOES_NOT_EXIST))
    call.member_id = member["id"]
    return member


def member_device(call, member):
    """The device named by the URL's "udi", which must belong to the member."""
    device = call.store.device(udi=call.variables.get("udi"))
    if device is None or device["memberId"] != member["id"]:
        raise Refused(failure(404, "0x00101601", "device not found for this member"))
    return device


def guarded(handler):
    """Turns Refused into its answer, so handlers read straight through."""
    def run(call):
        try:
            return handler(call)
        except Refused as r:
            return r.response
    run.__name__ = handler.__name__
    return run


# ------------------------------------------------------------------------- identity and tokens
def imprint(call):
    body = call.json()
    if not isinstance(body, dict) or not isinstance(body.get("deviceType"), str):
        raise BadRequest(400, "deviceType missing")
    device = call.store.create_device(body)
    call.din = device["din"]
    return json_response(200, {"din": device["din"], "userDeviceId": device["userDeviceId"]})


def get_access_token(call):
    device = call.store.device(din=call.variables.get("din"))
    if device is None:
        return json_response(401, {"error": ACCESS_TOKEN_NOT_FOUND})
    call.din = device["din"]
    if device["memberId"] is None:
        return json_response(401, {"error": "authorization_pending",
                                   "error_description": "the band's setup is not complete on the web"})
    call.member_id = device["memberId"]
    return json_response(200, call.store.issue_tokens(device["din"], device["memberId"]))


def refresh_access_token(call):
    body = call.json()
    if not isinstance(body, dict) or body.get("grant_type") != "refresh_token":
        return json_response(400, {"error": "unsupported_grant_type"})
    answer = call.store.refresh_tokens(body.get("refresh_token"))
    if answer is None:
        return json_response(401, {"error": "invalid_grant",
                                   "error_description": "refresh token unknown, used or expired"})
    return json_response(200, answer)


def one_time_token(call):
    device = call.store.device(din=call.variables.get("din"))
    if device is None:
        return json_response(404, {"error": "device not found"})
    call.din = device["din"]
    return json_response(200, {"onetimetoken": call.store.issue_onetime(device["din"], device["memberId"])})


# ------------------------------------------------------------------------------------- events
def get_events(call):
    device = call.store.device(udi=call.variables.get("udi"))
    if device is None:
        return json_response(404, {"status": "failure", "error": "device not found"})
    call.din = device["din"]
    events = [{"id": e["id"], "eventType": e["event_type"], "payload": e["payload"]}
              for e in call.store.pending_events(device["userDeviceId"])]
    return json_response(200, {"status": "success", "events": events})


def ack_event(call):
    if not call.store.ack_event(call.variables.get("udi"), call.variables.get("event-id")):
        return json_response(404, {"status": "failure", "error": "event not found"})
    return json_response(200, {"status": "success"})


# ----------------------------------------------------------------------------------- profiles
@guarded
def get_profile(call):
    member = authorise(call)
    devices = [{"userDeviceId": d["userDeviceId"], "deviceType": d["deviceType"],
                "serialNumber": d["serialNumber"]} for d in call.store.member_devices(member["id"])]
    return json_response(200, {
        "screenName": member["screenName"], "firstName": member["firstName"],
        "lastName": member["lastName"], "email": member["email"], "gender": member["gender"],
        "height": float(member["height"]), "weight": float(member["weight"]),
        "dateOfBirth": member["dateOfBirth"], "updateDate": member["updateDate"],
        "initiationStart": member["initiationStart"],
        "initiationTimeZoneId": member["initiationTimeZoneId"],
        "initiationStatus": member["initiationStatus"], "dailyGoal": float(member["dailyGoal"]),
        "pin": member["pin"] or "no-pin-yet", "deviceList": devices})


def get_cpc_profile(call):
    try:
        member = authorise(call)
    except Refused as r:
        # This service wraps its refusals in a one-element array.
        if r.response.status == 401:
            error = json.loads(r.response.body)
            return json_response(401, [{"errorCode": error["error"],
                                        "errorMessage": error.get("error_description", "")}])
        return r.response
    return json_response(200, {"entity": {"heightUnit": member["heightUnit"],
                                          "weightUnit": member["weightUnit"],
                                          "firstName": member["firstName"]}})


@guarded
def get_device_prefs(call):
    device = member_device(call, authorise(call))
    return json_response(200, {"preference": device["preferences"]})


@guarded
def get_device_info(call):
    device = member_device(call, authorise(call))
    answer = {"din": device["din"], "serialNumber": device["serialNumber"] or "",
              "deviceType": device["deviceType"] or ""}
    if device["deviceString"] is not None:
        answer["deviceString"] = device["deviceString"]
    return json_response(200, answer)


@guarded
def set_device_info(call):
    device = member_device(call, authorise(call))
    body = call.json()
    if not isinstance(body, dict) or not isinstance(body.get("deviceType"), str):
        raise BadRequest(400, "deviceType missing")
    fields = {"deviceType": body["deviceType"]}
    if isinstance(body.get("deviceString"), str):
        fields["deviceString"] = body["deviceString"]
    call.store.update_device(device["din"], **fields)
    return json_response(200, {"result": "success"})


# ------------------------------------------------------------------------------------ syncing
@guarded
def get_sync_params(call):
    member = authorise(call)
    device = member_device(call, member)
    return json_response(200, {"upmid": member["upmid"], "vornnetid": member["vornnetid"],
                               "lastSyncOffset": int(device["lastSyncOffset"] or 0),
                               "lastSyncTimeStamp": int(device["lastSyncTimeStamp"] or 0)})


@guarded
def reset_last_sync_offset(call):
    device = member_device(call, authorise(call))
    call.store.update_device(device["din"], lastSyncOffset=0, lastSyncTimeStamp=0)
    return json_response(200, {"result": "success"})


def _numbers(document, names):
    """Sum of the integer members of any of `names`, at the top and inside "activities"."""
    total = 0
    holders = [document] if isinstance(document, dict) else []
    if isinstance(document, dict) and isinstance(document.get("activities"), list):
        holders += [a for a in document["activities"] if isinstance(a, dict)]
    for holder in holders:
        for name in names:
            if isinstance(holder.get(name), (int, float)) and not isinstance(holder.get(name), bool):
                total += int(holder[name])
                break
    return total


def day_start_ms():
    return int(time.time() // 86400 * 86400 * 1000)


def metrics_json(member):
    m = member["metrics"]
    return {"startTime": day_start_ms(), "totalSteps": m["steps"], "totalCalories": m["calories"],
            "totalKinex": m["kinex"], "totalStars": m["stars"], "recentStarTime": m["recentStarTime"],
            "totalLifetimeKinex": m["lifetimeKinex"]}


@guarded
def sync(call):
    member = authorise(call)
    device = member_device(call, member)
    if not call.body:
        raise BadRequest(400, "empty activity document", "0x00102001")
    try:
        document = json.loads(call.text())
    except ValueError:
        document = None
    # The last-sync offset follows the document when it names one; the time stamp is now.
    fields = {"lastSyncTimeStamp": int(call.store.now() * 1000)}
    if isinstance(document, dict):
        for name in ("lastSyncOffset", "lso", "endOffset"):
            if isinstance(document.get(name), int):
                fields["lastSyncOffset"] = document[name]
                break
    call.store.update_device(device["din"], **fields)
    call.store.keep_document(device["din"], "activity", call.text())
    member = call.store.add_metrics(
        member["id"], steps=_numbers(document, ("steps", "totalSteps")),
        calories=_numbers(document, ("calories", "totalCalories")),
        kinex=_numbers(document, ("kinex", "totalKinex")), stars=_numbers(document, ("stars", "totalStars")))
    return json_response(200, {"activities": [{"activityId": f"act-{call.request_id}"}],
                               "currentMetrics": metrics_json(member),
                               "deviceGroupConfigId": device["deviceGroupConfigId"]})


@guarded
def create_session(call):
    device = member_device(call, authorise(call))
    if not call.body:
        raise BadRequest(400, "empty session document", "0x00102002")
    call.store.keep_document(device["din"], "session", call.text())
    return json_response(200, {"result": "success", "sessionId": f"ses-{call.request_id}"})


@guarded
def daily_summary(call):
    member = authorise(call)
    metrics = metrics_json(member)
    return json_response(200, {"summary": {
        "startDate": metrics["startTime"], "steps": metrics["totalSteps"],
        "calories": metrics["totalCalories"], "totalKinex": metrics["totalKinex"],
        "lifetimeKinex": metrics["totalLifetimeKinex"], "stars": metrics["totalStars"],
        "recentStarTime": metrics["recentStarTime"], "date": call.variables.get("DDMMYY", "")}})


# -------------------------------------------------------------------------------------- goals
def _goal_json(goal):
    return {"challengeId": goal["challenge_id"], "challengeType": goal["challenge_type"],
            "status": goal["status"], "startTime": goal["start_time"], "endTime": goal["end_time"],
            "targetValue": float(goal["target_value"]), "progress": float(goal["progress"])}


def _goal_body(call, update):
    body = call.json()
    required = ["challengeType", "dailyGoalDate", "targetValue", "tzOffset", "dstOffset"]
    if update:
        required.append("updateDate")
    if not isinstance(body, dict) or any(k not in body for k in required):
        raise BadRequest(400, "goal body must hold " + ", ".join(required), "0x00103002")
    return body


@guarded
def list_daily_goals(call):
    member = authorise(call)
    try:
        start = int(call.variables["start-time"])
        end = int(call.variables["end-time"])
    except (KeyError, ValueError):
        raise BadRequest(400, "startTime and endTime must be numbers", "0x00103003")
    goals = call.store.goals(member["id"], start, end)
    return json_response(200, {"dailyGoalList": [_goal_json(g) for g in goals]})


def _offset_seconds(text):
    """Seconds east of UTC of an offset text: "-05:00" is five hours west, "01:00" one east."""
    match = re.fullmatch(r"\s*([-+]?)(\d{1,2}):(\d{2})\s*", str(text or ""))
    if not match:
        return 0
    seconds = int(match.group(2)) * 3600 + int(match.group(3)) * 60
    return -seconds if match.group(1) == "-" else seconds


def _local_day(body):
    """The body with its goal date moved to the start of the member's local day, as the
    listing reports it: the local midnight counted as if local time were UTC."""
    local = int(body["dailyGoalDate"]) + (_offset_seconds(body.get("tzOffset"))
                                          + _offset_seconds(body.get("dstOffset"))) * 1000
    return dict(body, dailyGoalDate=local - local % 86400000)


@guarded
def create_daily_goal(call):
    member = authorise(call)
    goal = call.store.put_goal(member["id"], _local_day(_goal_body(call, False)))
    return json_response(200, {"result": "success", "challengeId": goal["challenge_id"]})


@guarded
def update_daily_goal(call):
    member = authorise(call)
    body = _goal_body(call, True)
    goal = call.store.goal(call.variables.get("challenge-id"))
    if goal is None or goal["member_id"] != member["id"]:
        return failure(404, "0x00103001", "challenge not found")
    if float(body["targetValue"]) < float(goal["progress"]):
        return failure(400, GOAL_BELOW_PROGRESS, "goal is below today's progress")
    call.store.put_goal(member["id"], _local_day(body), goal["challenge_id"])
    return json_response(200, {"result": "success"})


HANDLERS = {
    "imprint": imprint,
    "get-access-token": get_access_token,
    "refresh-access-token": refresh_access_token,
    "one-time-token": one_time_token,
    "get-events": get_events,
    "ack-event": ack_event,
    "get-profile": get_profile,
    "get-cpc-profile": get_cpc_profile,
    "get-device-prefs": get_device_prefs,
    "get-device-info": get_device_info,
    "set-device-info": set_device_info,
    "get-sync-params": get_sync_params,
    "reset-last-sync-offset": reset_last_sync_offset,
    "sync": sync,
    "create-session": create_session,
    "daily-summary": daily_summary,
    "list-daily-goals": list_daily_goals,
    "create-daily-goal": create_daily_goal,
    "update-daily-goal": update_daily_goal,
}

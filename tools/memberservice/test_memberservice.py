"""Tests of the local member service: run with
    python3 -m unittest discover -s tools/memberservice -p "test_*.py"
"""

import base64
import calendar
import hashlib
import http.client
import io
import json
import os
import re
import socket
import ssl
import struct
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
BUILT_IN_CONFIG = os.path.join(HERE, "..", "..", "resources", "text", "config.xml")

import catalogue  # noqa: E402
from client import MemberService, request  # noqa: E402

EXPECTED_SERVICES = {
    "tv": {"imprint", "daily-summary", "get-access-token", "sync", "create-session", "one-time-token",
           "get-device-prefs", "get-profile", "get-cpc-profile", "refresh-access-token", "get-sync-params",
           "list-daily-goals", "create-daily-goal", "update-daily-goal", "get-device-info",
           "set-device-info", "reset-last-sync-offset", "get-events", "ack-event"},
    "sd": {"generate_pin", "get_pin_status", "generate_token", "hashme", "sync_complete", "dalrit/sync",
           "kestrow/sync", "userinfo", "error-report-service"},
}


def xml_child(answer, name):
    return ET.fromstring(answer.body).findtext(name)


class ServiceTestCase(unittest.TestCase):
    """One service process for the whole class; its state is reset before every test."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.data_home = os.path.join(cls.tmp.name, "data")
        cls.ms = MemberService.start(os.path.join(cls.tmp.name, "state"), cls.data_home,
                                     ["--config-revision", "9100"])

    @classmethod
    def tearDownClass(cls):
        cls.ms.stop()
        cls.tmp.cleanup()

    def setUp(self):
        self.control = self.ms.control
        self.control.reset()

    # helpers
    def tv(self, service, variables=None, body=None):
        return self.ms.call("tv", service, variables, body)

    def sd(self, service, variables=None, body=None, headers=None, pin=None):
        return self.ms.call("sd", service, variables, body, headers, pin)

    def imprinted_band(self, setup=True, **setup_fields):
        """A band registered through "imprint", optionally set up on the web; returns its variables."""
        answer = self.tv("imprint", body={"deviceType": "TORVANE", "serialNo": "SN-1", "firmwareVersion": "V1.170"})
        self.assertEqual(answer.status, 200, answer)
        device = answer.json()
        variables = {"din": device["din"], "udi": device["userDeviceId"]}
        if setup:
            self.control.setup_device(din=device["din"], email="ann@members.vornnet.example",
                                      screenName="ann", **setup_fields)
        return variables

    def band_with_token(self):
        variables = self.imprinted_band()
        tokens = self.tv("get-access-token", variables).json()
        variables["access-token"] = tokens["access_token"]
        variables["refresh-token"] = tokens["refresh_token"]
        return variables


class CatalogueTest(ServiceTestCase):
    def test_production_names_every_service_on_the_public_host(self):
        document = catalogue.load()
        for group, names in EXPECTED_SERVICES.items():
            self.assertEqual(set(catalogue.service_names(document)[group]), names)
            for name in names:
                definition = document[group][name]
                self.assertIn(definition["method"], ("get", "put", "post", "head"))
                self.assertTrue(definition["url"].startswith("https://members.vornnet.example/"), name)
        self.assertTrue(document["base-url"].startswith("https://members.vornnet.example"))
        for name in ("get_pin_status", "sync_complete", "generate_token"):
            self.assertIn(document["sd"][name]["method"], ("post", "put"), "a PIN body needs a body method")

    def test_local_json_is_production_on_this_service(self):
        path = os.path.join(self.data_home, "Vorn", "VornNet Linkora", "local.json")
        self.assertEqual(path, self.ms.catalogue_path)
        with open(path, encoding="utf-8") as f:
            local = json.load(f)
        production = catalogue.load()
        base = f"https://127.0.0.1:{self.ms.https}"
        self.assertEqual(local["base-url"], base + "/")
        self.assertTrue(os.path.isfile(local["cainfo"]))
        # The host credentials follow the service: named after its origin, as the program
        # hands them only to the scheme, host and port an entry names.
        self.assertEqual(local[base], production[catalogue.PUBLIC_BASE])
        self.assertNotIn(catalogue.PUBLIC_BASE, local)
        self.assertTrue(local["error-report-email"])
        self.assertEqual(local["error-report-email"], production["error-report-email"])
        for group, names in EXPECTED_SERVICES.items():
            for name in names:
                self.assertEqual(local[group][name]["method"], production[group][name]["method"])
                self.assertEqual(local[group][name]["url"],
                                 production[group][name]["url"].replace("https://members.vornnet.example", base))

    def test_every_service_is_answered(self):
        for group, names in EXPECTED_SERVICES.items():
            for name in names:
                answer = self.ms.call(group, name, {})
                self.assertNotEqual(answer.text, "no such service\n", f"{group}/{name}")
                self.assertNotEqual(answer.status, 500, f"{group}/{name}: {answer}")

    def test_production_host_credentials_name_the_public_origin(self):
        production = catalogue.load()
        self.assertEqual(production[catalogue.PUBLIC_BASE]["username"], "linkora-desktop")
        self.assertNotIn("https:/", production)   # an entry that names no host matches none

    def test_host_entry_follows_the_service_origin_in_names_and_values(self):
        production = catalogue.load()
        for base in ("https://127.0.0.1:8443", "http://127.0.0.1:8080"):
            local = catalogue.local_catalogue(production, base)
            self.assertEqual(local[base], production[catalogue.PUBLIC_BASE], base)
            self.assertNotIn(catalogue.PUBLIC_BASE, json.dumps(local), base)
            self.assertEqual(local["base-url"], base + "/")
        # Keys that merely contain the host elsewhere are left alone, values too.
        document = {catalogue.PUBLIC_BASE + "/x": {"url": "mailto:a@members.vornnet.example"}}
        self.assertEqual(catalogue.rebase(document, "http://h:1"),
                         {"http://h:1/x": {"url": "mailto:a@members.vornnet.example"}})


class TokenTest(ServiceTestCase):
    def test_unknown_din_and_pending_setup(self):
        answer = self.tv("get-access-token", {"din": "NOSUCHDIN"})
        self.assertEqual(answer.status, 401)
        self.assertEqual(answer.json()["error"], "Access Token not found for the Device Information supplied")
        variables = self.imprinted_band(setup=False)
        self.assertEqual(self.tv("get-access-token", variables).status, 401)

    def test_issue_use_refresh_and_rotation(self):
        variables = self.band_with_token()
        self.assertEqual(self.tv("get-profile", variables).json()["screenName"], "ann")
        answer = self.tv("refresh-access-token", variables,
                         {"grant_type": "refresh_token", "refresh_token": variables["refresh-token"]})
        self.assertEqual(answer.status, 200, answer)
        fresh = answer.json()
        self.assertTrue(all(isinstance(fresh[k], str) for k in ("access_token", "expires_in", "refresh_token")))
        # The old pair is dead: the next call must carry the refreshed token.
        self.assertEqual(self.tv("get-profile", variables).json()["error"], "invalid_token")
        self.assertEqual(self.tv("get-profile", dict(variables, **{"access-token": fresh["access_token"]})).status, 200)
        again = self.tv("refresh-access-token", variables,
                        {"grant_type": "refresh_token", "refresh_token": variables["refresh-token"]})
        self.assertEqual((again.status, again.json()["error"]), (401, "invalid_grant"))

    def test_expiry_by_clock_and_by_control(self):
        variables = self.band_with_token()
        self.control.advance_clock(3601)
        answer = self.tv("get-sync-params", variables)
        self.assertEqual((answer.status, answer.json()["error"]), (401, "invalid_token"))
        variables = self.band_with_token()
        self.assertEqual(self.tv("get-device-prefs", variables).status, 200)
        self.control.expire_tokens(variables["access-token"])
        self.assertEqual(self.tv("get-device-prefs", variables).status, 401)

    def test_cpc_profile_refusal_is_wrapped_in_an_array(self):
        answer = self.tv("get-cpc-profile", {"access-token": "nonsense"})
        self.assertEqual(answer.status, 401)
        self.assertEqual(answer.json()[0]["errorCode"], "invalid_token")

    def test_band_without_member_is_a_user_that_does_not_exist(self):
        variables = self.imprinted_band(setup=False)
        tokens = self.control.issue_tokens(variables["din"])
        answer = self.tv("get-profile", dict(variables, **{"access-token": tokens["access_token"]}))
        self.assertEqual(answer.json()["errorCode"], "0x00101501")


class EventsAndDataTest(ServiceTestCase):
    def test_setup_event_listed_until_acknowledged(self):
        variables = self.imprinted_band(dailyGoal=1800, band_name="Ann's band")
        events = self.tv("get-events", variables).json()
        self.assertEqual(events["status"], "success")
        (event,) = events["events"]
        self.assertEqual(event["eventType"], "setup_complete")
        self.assertEqual(json.loads(event["payload"]), {"dailyGoal": 1800, "band_name": "Ann's band"})
        self.assertEqual(self.tv("ack-event", dict(variables, **{"event-id": event["id"]})).json()["status"], "success")
        self.assertEqual(self.tv("get-events", variables).json()["events"], [])

    def test_sync_updates_sync_params_and_is_recorded(self):
        variables = self.band_with_token()
        document = {"lastSyncOffset": 4096, "activities": [{"steps": 1200, "calories": 80, "kinex": 300}]}
        answer = self.tv("sync", variables, document)
        self.assertEqual(answer.status, 200, answer)
        self.assertEqual(answer.json()["currentMetrics"]["totalSteps"], 1200)
        self.assertTrue(answer.json()["activities"][0]["activityId"])
        self.assertEqual(self.tv("get-sync-params", variables).json()["lastSyncOffset"], 4096)
        (upload,) = self.control.uploads("sync")
        self.assertEqual(json.loads(upload["body"]), document)
        self.assertEqual(upload["status"], 200)
        self.assertEqual(self.tv("reset-last-sync-offset", variables).json()["result"], "success")
        self.assertEqual(self.tv("get-sync-params", variables).json()["lastSyncOffset"], 0)

    def test_goals_list_create_update(self):
        variables = self.band_with_token()
        day = 1700006400000
        created = self.tv("create-daily-goal", variables, {"challengeType": "DAILY KINEX GOAL", "dailyGoalDate": day,
                                                          "targetValue": 2000.0, "tzOffset": "1:00", "dstOffset": "0:00"})
        challenge = created.json()["challengeId"]
        listing = self.tv("list-daily-goals", dict(variables, **{"start-time": str(day), "end-time": str(day + 86400000)}))
        goal = listing.json()["dailyGoalList"][0]
        self.assertLess(goal["startTime"], day + 1)
        self.assertLess(day + 1, goal["endTime"])
        self.assertIsInstance(goal["targetValue"], float)
        self.control.set_goal_progress(challenge, 1500.0)
        body = {"challengeType": "DAILY KINEX GOAL", "dailyGoalDate": day, "targetValue": 1000.0,
                "tzOffset": "1:00", "dstOffset": "0:00", "updateDate": day + 5}
        below = self.tv("update-daily-goal", dict(variables, **{"challenge-id": challenge}), body)
        self.assertEqual(int(below.json()["errorCode"], 16), 1055491)
        body["targetValue"] = 2500.0
        self.assertEqual(self.tv("update-daily-goal", dict(variables, **{"challenge-id": challenge}), body).json()["result"], "success")

    def test_a_goal_date_counts_in_the_members_local_day(self):
        variables = self.band_with_token()
        midnight = 1700006400000        # a UTC midnight
        hour = 3600000
        cases = [  # (real instant sent, tzOffset, dstOffset, local midnight counted as UTC)
            (midnight - 2 * hour, "-05:00", "00:00", midnight - 86400000),   # 19:00 the evening before, 5 h west
            (midnight - 2 * hour, "03:00", "00:00", midnight),               # 01:00 local, 3 h east
            (midnight - 30 * 60000, "00:00", "01:00", midnight),             # 00:30 local in summer time
            (midnight + 1, "00:00", "00:00", midnight),
        ]
        for sent, tz, dst, local_day in cases:
            with self.subTest(tz=tz, dst=dst):
                created = self.tv("create-daily-goal", variables, {"challengeType": "DAILY KINEX GOAL", "dailyGoalDate": sent,
                                                                  "targetValue": 100.0, "tzOffset": tz, "dstOffset": dst})
                stored = [g for g in self.control.state()["goals"] if g["challenge_id"] == created.json()["challengeId"]]
                self.assertEqual(stored[0]["start_time"], local_day)

    def test_setup_page_reached_with_a_one_time_token(self):
        variables = self.imprinted_band(setup=False)
        token = self.tv("one-time-token", variables).json()["onetimetoken"]
        self.assertEqual(self.ms.get(f"/members/setup/{token}", https=True).status, 200)
        answer = request(f"{self.ms.base}/members/setup/{token}", "POST",
                         "email=cy%40members.vornnet.example&screenName=cy&dailyGoal=2100",
                         {"Content-Type": "application/x-www-form-urlencoded"}, self.ms.cainfo)
        self.assertEqual(answer.status, 200, answer)
        (event,) = self.tv("get-events", variables).json()["events"]
        self.assertEqual(json.loads(event["payload"]), {"dailyGoal": 2100})
        self.assertEqual(self.tv("get-access-token", variables).status, 200)

    def test_device_info_round_trip(self):
        variables = self.band_with_token()
        info = self.tv("get-device-info", variables).json()
        self.assertEqual((info["din"], info["serialNumber"]), (variables["din"], "SN-1"))
        self.assertNotIn("deviceString", info)
        self.tv("set-device-info", variables, {"deviceString": "Blåbær", "deviceType": "TORVANE"})
        self.assertEqual(self.tv("get-device-info", variables).json()["deviceString"], "Blåbær")


class PinTest(ServiceTestCase):
    def test_issued_secrets_outlive_a_reset(self):
        pin = xml_child(self.sd("generate_pin"), "pin")
        self.control.reset()
        self.assertIn(pin, self.control.secrets()["pins"])

    def test_generate_confirm_status(self):
        pin = xml_child(self.sd("generate_pin"), "pin")
        self.assertEqual(xml_child(self.sd("get_pin_status", pin=pin), "pinStatus"), "unconfirmed")
        self.control.confirm_pin(pin, email="bo@members.vornnet.example", screenName="bo", gender="M",
                                 dateOfBirth=calendar.timegm((1980, 12, 24, 0, 0, 0)) * 1000)
        status = ET.fromstring(self.sd("get_pin_status", pin=pin).body)
        self.assertEqual(status.findtext("status"), "success")
        self.assertEqual(status.findtext("pinStatus"), "confirmed")
        self.assertEqual(status.findtext("email"), "bo@members.vornnet.example")
        self.assertEqual(status.findtext("dateOfBirth"), "12/24/1980")
        self.assertTrue(xml_child(self.sd("generate_token", pin=pin), "token"))
        self.assertEqual(xml_child(self.sd("sync_complete", pin=pin), "status"), "success")
        self.assertEqual(len(xml_child(self.sd("hashme", {"pin": pin}), "hash")), 8)
        info = ET.fromstring(self.sd("userinfo", headers={"pin": pin}).body)
        self.assertEqual(info.findtext("allTime/longestRun"), "12.345")

    def test_replace_invalid_and_unknown(self):
        self.control.set_pin("111111", "replace")
        answer = ET.fromstring(self.sd("get_pin_status", pin="111111").body)
        self.assertEqual(answer.findtext("pinStatus"), "replace")
        self.assertEqual(xml_child(self.sd("get_pin_status", pin=answer.findtext("pin")), "pinStatus"), "unconfirmed")
        self.control.set_pin("222222", "invalid")
        self.assertEqual(xml_child(self.sd("get_pin_status", pin="222222"), "pinStatus"), "invalid")
        self.assertEqual(xml_child(self.sd("get_pin_status", pin="333333"), "pinStatus"), "unknown")
        self.assertEqual(xml_child(self.sd("generate_token", pin="333333"), "status"), "failure")


class UploadTest(ServiceTestCase):
    def test_kestrow_dalrit_and_error_report_uploads_are_recorded(self):
        pin = xml_child(self.sd("generate_pin"), "pin")
        boundary = "XyZ"
        form = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"runXML\"; filename=\"runXML.txt\"\r\n"
                f"Content-Type: text/plain\r\n\r\n<run><distance>5.0</distance></run>\r\n"
                f"--{boundary}\r\nContent-Disposition: form-data; name=\"rawGpsData\"; filename=\"rawGpsData.bin\"\r\n"
                f"Content-Type: application/octet-stream\r\n\r\n\x01\x02\x03\r\n--{boundary}--\r\n")
        answer = self.sd("kestrow/sync", body=form, headers={
            "pin": pin, "muid": "SN9", "firmware": "K1.32", "instrumentation": "1,2,3,4",
            "Content-Type": f"multipart/form-data; boundary={boundary}"})
        self.assertEqual(ET.fromstring(answer.body).tag, "activityId")
        (upload,) = self.control.uploads("kestrow/sync")
        self.assertEqual(upload["headers"]["muid"], "SN9")
        self.assertEqual([p["name"] for p in upload["parts"]], ["runXML", "rawGpsData"])
        self.assertEqual(upload["parts"][0]["text"], "<run><distance>5.0</distance></run>")
        # The runs the service kept, readable back; a refused one is not among them.
        self.control.set_fault("kestrow/sync", status=400, count=1)
        self.assertEqual(self.sd("kestrow/sync", body=form, headers={
            "pin": pin, "Content-Type": f"multipart/form-data; boundary={boundary}"}).status, 400)
        (run,) = self.control.watch_runs()
        self.assertEqual((run["muid"], run["runXML"], run["gpsSize"], run["accelSize"]),
                         ("SN9", "<run><distance>5.0</distance></run>", 3, None))
        self.assertEqual(base64.b64decode(run["gpsBase64"]), b"\x01\x02\x03")

        self.assertEqual(self.sd("dalrit/sync", body="<workout/>", headers={"pin": pin}).status, 200)
        self.assertEqual(self.sd("dalrit/sync", body="<workout", headers={"pin": pin}).status, 400)
        self.assertEqual(len(self.control.uploads("dalrit/sync")), 2)

        report = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"metadata\"; filename=\"metadata.txt\"\r\n"
                  f"Content-Type: text/plain\r\n\r\n{{\"appId\": \"linkora\"}}\r\n--{boundary}--\r\n")
        host = self.ms.catalogue[self.ms.base]   # the program's host credentials for this service
        authorization = "Basic " + base64.b64encode(f"{host['username']}:{host['password']}".encode()).decode()
        answer = self.sd("error-report-service", body=report,
                         headers={"Content-Type": f"multipart/form-data; boundary={boundary}",
                                  "Accept": "application/json"})
        self.assertEqual(answer.json()["result"], "success")
        (recorded,) = self.control.uploads("error-report-service")
        self.assertEqual(json.loads(recorded["parts"][0]["text"]), {"appId": "linkora"})
        self.assertEqual(recorded["headers"]["authorization"], authorization)

    def post_report(self, parts):
        """Posts an error report made of (name, content type, bytes) parts."""
        boundary = b"B0und4ry"
        body = b""
        for name, content_type, data in parts:
            body += (b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"" + name.encode() +
                     b"\"; filename=\"" + name.encode() + b".bin\"\r\nContent-Type: " + content_type.encode() +
                     b"\r\n\r\n" + data + b"\r\n")
        body += b"--" + boundary + b"--\r\n"
        return self.sd("error-report-service", body=body, headers={
            "Content-Type": "multipart/form-data; boundary=" + boundary.decode(), "Accept": "application/json"})

    def test_error_reports_read_back_metadata_and_archive(self):
        archive = io.BytesIO()
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("linkora.log", "log line\n" * 50)
            z.writestr("linkora.dat", "<state/>")
        zipped = archive.getvalue()
        broken = bytearray(zipped)
        broken[45] ^= 0xFF                      # inside the first entry's compressed data
        metadata = b'{"appId": "linkora", "errorCode": "80"}'
        for parts in ([("metadata", "text/plain", metadata), ("error-report.zip", "application/octet-stream", zipped)],
                      [("metadata", "text/plain", metadata)],
                      [("metadata", "text/plain", b"{not json"), ("error-report.zip", "application/octet-stream", bytes(broken))]):
            self.assertEqual(self.post_report(parts).status, 200)
        self.assertEqual(self.post_report([("error-report.zip", "application/octet-stream", zipped)]).status, 400)

        full, bare, damaged, refused = self.control.error_reports()
        self.assertEqual(full["metadataJson"], {"appId": "linkora", "errorCode": "80"})
        self.assertEqual(base64.b64decode(full["archiveBase64"]), zipped)
        self.assertEqual(full["archiveEntries"], ["linkora.log", "linkora.dat"])
        self.assertEqual(full["accept"], "application/json")
        self.assertEqual(full["status"], 200)
        self.assertEqual(bare["parts"], ["metadata"])
        self.assertIsNone(bare["archiveEntries"])
        self.assertIsNone(bare["archiveSize"])
        self.assertIsNone(damaged["metadataJson"])
        self.assertEqual(damaged["metadata"], "{not json")
        self.assertEqual(damaged["archiveSize"], len(zipped))
        self.assertIsNone(damaged["archiveEntries"])
        self.assertEqual(refused["status"], 400)
        self.assertEqual(self.control.error_reports(since=refused["id"]), [])


class FaultTest(ServiceTestCase):
    def test_fault_per_service_counts_down(self):
        variables = self.band_with_token()
        self.control.set_fault("get-profile", body="invalid_token", count=1)
        first = self.tv("get-profile", variables)
        self.assertEqual((first.status, first.json()["error"]), (401, "invalid_token"))
        self.assertEqual(self.tv("get-profile", variables).status, 200)
        self.assertEqual(self.tv("get-device-prefs", variables).status, 200)

    def test_skip_lets_the_first_calls_pass_and_only_accepted_documents_are_kept(self):
        variables = self.band_with_token()
        self.control.set_fault("sync", body="failure", skip=1, count=1)
        statuses = [self.tv("sync", variables, {"lso": n}).status for n in (1, 2, 3)]
        self.assertEqual(statuses, [200, 500, 200])
        self.assertEqual(self.tv("create-session", variables, {"minutes": 5}).status, 200)
        self.assertEqual([k["document"]["lso"] for k in self.control.kept("activity")], [1, 3])
        (session,) = self.control.kept("session")
        self.assertEqual(session["document"], {"minutes": 5})

    def test_records_count_what_was_accepted_and_find_each_record_sent_twice(self):
        variables = self.band_with_token()
        # A first-generation band's upload carries its minute samples up to its end offset.
        first_band = {"lso": 0, "lastSyncOffset": 1440, "sampleCount": 3, "steps": [1, 2, 3]}
        self.assertEqual(self.tv("sync", variables, first_band).status, 200)
        self.assertEqual(self.tv("sync", variables, dict(first_band, sampleCount=2)).status, 200)
        for session in ({"startTime": 5}, {"startTime": 6}, {"startTime": 5, "kinex": 1}):
            self.assertEqual(self.tv("create-session", variables, session).status, 200)
        self.assertEqual(self.tv("sync", variables, {"lso": 2880, "steps": 10}).status, 200)
        # Refused, broken or dropped answers keep nothing; a late answer keeps what it answered.
        for fault in ({"status": 500}, {"body": "malformed"}, {"drop": True}, {"delay": 0.2}):
            self.control.set_fault("create-session", count=1, **fault)
            try:
                self.tv("create-session", variables, {"startTime": 7})
            except (urllib.error.URLError, ConnectionError, http_client_errors()):
                pass
        pin = xml_child(self.sd("generate_pin"), "pin")
        for _ in range(2):
            self.assertEqual(self.sd("dalrit/sync", body="<workout><id>1</id></workout>", headers={"pin": pin}).status, 200)
        records = self.control.records()
        self.assertEqual({r: n for r, n in records["records"].items() if not r.startswith("workout:")},
                         {"sample:1437": 1, "sample:1438": 2, "sample:1439": 2, "session:5": 2, "session:6": 1,
                          "session:7": 1, "activity:2880": 1})
        (workout,) = [r for r in records["records"] if r.startswith("workout:")]
        self.assertEqual(records["duplicates"], sorted(["sample:1438", "sample:1439", "session:5", workout]))

    def test_status_malformed_grant_and_error_code(self):
        pin = xml_child(self.sd("generate_pin"), "pin")
        self.control.set_fault("get_pin_status", status=503)
        self.assertEqual(self.sd("get_pin_status", pin=pin).status, 503)
        self.control.clear_faults("get_pin_status")
        self.control.set_fault("generate_pin", body="malformed")
        with self.assertRaises(ET.ParseError):
            ET.fromstring(self.sd("generate_pin").body)
        self.control.set_fault("refresh-access-token", body="invalid_grant")
        self.assertEqual(self.tv("refresh-access-token", body={}).json()["error"], "invalid_grant")
        self.control.set_fault("get-profile", status=404, errorCode="0x00101501", errorMessage="vornnet user does not exist.")
        self.assertEqual(self.tv("get-profile").json()["errorCode"], "0x00101501")
        (recorded,) = self.control.requests("get-profile")
        self.assertEqual(json.loads(recorded["fault"])["status"], 404)

    def test_delay_and_drop(self):
        self.control.set_fault("generate_pin", delay=0.6, count=1)
        start = time.monotonic()
        self.assertEqual(self.sd("generate_pin").status, 200)
        self.assertGreaterEqual(time.monotonic() - start, 0.55)
        self.control.set_fault("generate_pin", drop=True)
        with self.assertRaises((urllib.error.URLError, ConnectionError, http_client_errors())):
            self.sd("generate_pin")

    def test_a_request_held_across_a_reset_leaves_what_follows_alone(self):
        # One held request's PIN is gone after the reset; the other's is issued again, as the
        # next test of a client that uses one fixed PIN would.
        self.control.confirm_pin("424242")
        self.control.confirm_pin("515151")
        self.control.set_fault("dalrit/sync", delay=1.5, count=2)
        answers = []

        def held(pin):
            try:
                answers.append(self.sd("dalrit/sync", body="<workout><id>old</id></workout>", headers={"pin": pin}).status)
            except (urllib.error.URLError, ConnectionError, http_client_errors()):
                answers.append("dropped")

        threads = [threading.Thread(target=held, args=(pin,)) for pin in ("515151", "424242")]
        for t in threads:
            t.start()
        deadline = time.monotonic() + 5
        while len(self.control.requests("dalrit/sync")) < 2 and time.monotonic() < deadline:
            time.sleep(0.02)
        self.control.reset()
        self.control.confirm_pin("424242")
        for n in (1, 2):
            body = f"<workout><id>{n}</id></workout>"
            self.assertEqual(self.sd("dalrit/sync", body=body, headers={"pin": "424242"}).status, 200)
        for t in threads:
            t.join()
        self.assertEqual(answers, ["dropped", "dropped"])
        uploads = self.control.requests("dalrit/sync")
        self.assertEqual([(u["status"], u["body"]) for u in uploads],
                         [(200, "<workout><id>1</id></workout>"), (200, "<workout><id>2</id></workout>")])
        self.assertEqual(len([r for r in self.control.records()["records"] if r.startswith("workout:")]), 2)

    def test_cut_declares_the_whole_answer_and_sends_half(self):
        variables = self.band_with_token()
        whole = self.tv("get-profile", variables).body
        self.control.set_fault("get-profile", body="cut", count=1)
        with self.assertRaises(http.client.IncompleteRead) as raised:
            self.tv("get-profile", variables)
        self.assertEqual(raised.exception.partial, whole[:len(whole) // 2])

    def test_location_sends_the_request_on_without_answering_it(self):
        variables = self.band_with_token()
        self.control.set_fault("sync", location="https://localhost:1/elsewhere", count=1)
        answer = self.tv("sync", variables, {"lso": 1})
        self.assertEqual((answer.status, answer.headers.get("Location"), answer.body), (307, "https://localhost:1/elsewhere", b""))
        self.assertEqual(self.control.kept("activity"), [])
        self.control.set_fault("generate_pin", location="/sd/v1/pins", status=308, count=1)
        answer = self.sd("generate_pin")
        self.assertEqual((answer.status, answer.headers.get("Location")), (308, "/sd/v1/pins"))

    def test_download_fault_damages_the_file(self):
        self.control.set_fault("firmware", body="malformed", count=1)
        path = "/vornnet/firmware/torvane/torvane-main-V1.170.bin"
        self.assertNotEqual(hashlib.sha1(self.ms.get(path).body).hexdigest(), config_digest(self.ms, path))
        self.assertEqual(hashlib.sha1(self.ms.get(path).body).hexdigest(), config_digest(self.ms, path))


CONFIG_PATH = "/vornnet/vornlinkora/config/config.xml"
V1_170 = "/vornnet/firmware/torvane/torvane-main-V1.170.bin"
V2_52 = "/vornnet/firmware/torvanese/torvanese-main-V2.52.bin"


def firmware_records(ms):
    """{path: (image type, internalVersion, sha1 or None)} of the served configuration document."""
    document = ET.fromstring(ms.get(CONFIG_PATH).body)
    records = {}
    for firmware in document.iter("firmware"):
        for binary in firmware.iter("binary"):
            url = binary.find("url")
            if url is not None:
                path = url.text.strip()[len(ms.base):]
                records[path] = (firmware.get("type"), binary.get("internalVersion"), url.get("sha1"))
    return records


def read_header(image):
    """The image's header as the simulated devices read it (plugins/README.md)."""
    magic, kind, version, size, crc = struct.unpack_from("<8s16s32sII", image)
    return {"magic": magic, "type": kind.rstrip(b"\0").decode(), "version": version.rstrip(b"\0").decode(),
            "size": size, "crc": crc}


class FirmwareTest(ServiceTestCase):
    def test_every_image_says_which_record_it_is(self):
        records = firmware_records(self.ms)
        self.assertGreater(len(records), 5)
        for path, (kind, version, sha1) in records.items():
            image = self.ms.get(path, https=True).body
            header = read_header(image)
            self.assertEqual((header["magic"], header["type"], header["version"]), (b"VORNFW2\0", kind, version), path)
            self.assertEqual(header["size"], len(image), path)
            self.assertEqual(header["crc"], zlib.crc32(image[64:]), path)
            self.assertEqual(hashlib.sha1(image).hexdigest(), sha1, path)

    def test_digest_faults_damage_only_the_document(self):
        real = firmware_records(self.ms)
        cases = [("wrong", lambda d: re.fullmatch("[0-9a-f]{40}", d) and d != real[V1_170][2]),
                 ("missing", lambda d: d is None),
                 ("short", lambda d: d is not None and not re.fullmatch("[0-9a-fA-F]{40}", d))]
        for kind, damaged in cases:
            with self.subTest(kind):
                self.control.reset()
                self.control.set_fault(V1_170, digest=kind, count=1)
                for _ in range(2):   # not counted down by the documents: the fault holds
                    served = firmware_records(self.ms)
                    self.assertTrue(damaged(served[V1_170][2]), served[V1_170])
                    self.assertEqual({p: r for p, r in served.items() if p != V1_170},
                                     {p: r for p, r in real.items() if p != V1_170})
                # The image itself is served as it is, and no fault is recorded for it.
                self.assertEqual(hashlib.sha1(self.ms.get(V1_170).body).hexdigest(), real[V1_170][2])
                (recorded,) = self.control.requests(path=V1_170)
                self.assertEqual((recorded["status"], recorded["fault"]), (200, None))
        # For all firmware at once; clearing the fault gives the true digests back.
        self.control.clear_faults()
        self.control.set_fault("firmware", digest="missing")
        self.assertEqual({r[2] for r in firmware_records(self.ms).values()}, {None})
        self.control.clear_faults("firmware")
        self.assertEqual(firmware_records(self.ms), real)

    def test_truncated_and_missing_images_fail_once_then_work(self):
        real = firmware_records(self.ms)
        cases = [({"body": "truncated"}, 200), ({"status": 404}, 404)]
        for fault, status in cases:
            with self.subTest(fault):
                self.control.reset()
                self.control.set_fault(V1_170, count=1, **fault)
                first, second = self.ms.get(V1_170, https=True), self.ms.get(V1_170, https=True)
                self.assertEqual(first.status, status)
                self.assertNotEqual(hashlib.sha1(first.body).hexdigest(), real[V1_170][2])
                self.assertEqual(int(first.headers["Content-Length"]), len(first.body))
                self.assertEqual((second.status, hashlib.sha1(second.body).hexdigest()), (200, real[V1_170][2]))
                # Another image is not touched by a fault set for this one.
                self.assertEqual(hashlib.sha1(self.ms.get(V2_52).body).hexdigest(), real[V2_52][2])
                recorded = self.control.requests(path=V1_170)
                self.assertEqual([r["status"] for r in recorded], [status, 200])
                self.assertEqual(json.loads(recorded[0]["fault"])["service"], V1_170)
                self.assertIsNone(recorded[1]["fault"])
                self.assertEqual(len(self.control.requests("firmware")), 3)

    def test_truncated_image_is_a_prefix_of_the_real_one(self):
        self.control.set_fault("firmware", body="truncated")
        cut = self.ms.get(V2_52).body
        self.control.clear_faults()
        whole = self.ms.get(V2_52).body
        self.assertTrue(0 < len(cut) < len(whole) and whole.startswith(cut), (len(cut), len(whole)))

    def test_bad_digest_kind_is_refused(self):
        with self.assertRaises(RuntimeError):
            self.control.set_fault(V1_170, digest="sideways")


class ListenerErrorTest(unittest.TestCase):
    """A client that goes away mid-request is no error of the service: no traceback."""

    def report(self, error):
        import contextlib
        import server
        listener = server.Server(("127.0.0.1", 0), server.Handler)
        try:
            with contextlib.redirect_stderr(io.StringIO()) as err:
                try:
                    raise error
                except BaseException:
                    listener.handle_error(None, ("127.0.0.1", 1))
            return err.getvalue()
        finally:
            listener.server_close()

    def test_client_gone_is_quiet_subclasses_included(self):
        for error in (ssl.SSLEOFError(8, "EOF occurred in violation of protocol"), ssl.SSLZeroReturnError(),
                      ssl.SSLError(1, "bad record"), BrokenPipeError(32, "Broken pipe"),
                      ConnectionResetError(104, "reset"), ConnectionAbortedError(), socket.timeout("timed out")):
            self.assertEqual(self.report(error), "", repr(error))

    def test_other_errors_are_still_reported(self):
        self.assertIn("ValueError: handler bug", self.report(ValueError("handler bug")))


def http_client_errors():
    import http.client
    return http.client.HTTPException


def config_digest(ms, path):
    document = ET.fromstring(ms.get("/vornnet/vornlinkora/config/config.xml").body)
    for url in document.iter("url"):
        if url.text.endswith(path):
            return url.get("sha1")
    for url in document.iter("fwBinaryUrl"):
        if url.get("url").endswith(path):
            return url.get("sha1")
    raise AssertionError(path)


class DownloadTest(ServiceTestCase):
    def test_https_with_the_generated_certificate(self):
        answer = self.ms.get("/", https=True, method="HEAD")
        self.assertEqual(answer.status, 200)
        context = ssl.create_default_context()          # the system's CAs do not know this service
        with self.assertRaises(urllib.error.URLError):
            urllib.request.urlopen(f"https://127.0.0.1:{self.ms.https}/", context=context, timeout=10)
        with socket.create_connection(("127.0.0.1", self.ms.https)) as silent:   # a client that never speaks
            self.assertEqual(self.ms.get("/", https=True).status, 200)
            del silent

    def test_config_document_is_newer_and_rebased(self):
        answer = self.ms.get("/vornnet/vornlinkora/config/config.xml", https=True)
        document = ET.fromstring(answer.body)
        self.assertEqual(document.get("revision"), "9100")
        self.assertNotIn(b"members.vornnet.example/", answer.body.replace(b"@members.vornnet.example", b""))
        self.assertIsNotNone(document.find("applications/application[@id='net.vornnet.linkora']"))
        self.assertIsNone(document.find(".//updateToVersion[@targetVersion='6.6.22.4']"))
        self.control.settings(offerSoftwareUpdate=True, configRevision=9200)
        document = ET.fromstring(self.ms.get("/vornnet/vornlinkora/config/config.xml").body)
        self.assertEqual(document.get("revision"), "9200")
        installer = document.find(".//installerUrl").get("url")
        self.assertTrue(installer.startswith(self.ms.base))
        self.assertEqual(self.ms.get(installer[len(self.ms.base):], https=True).status, 200)

    def test_first_use_pictures_can_be_huge_valid_pngs(self):
        path = "/vornnet/vornlinkora/firstuse/torvane-1-en.png"
        self.assertEqual(self.ms.get(path).body[16:24], struct.pack(">II", 560, 300))
        self.control.settings(firstUsePictureSize=[3000, 2001])
        body = self.ms.get(path).body
        self.assertLess(len(body), 100000)
        self.assertEqual(body[:8], b"\x89PNG\r\n\x1a\n")
        chunks, position = {}, 8
        while position < len(body):
            (length,) = struct.unpack(">I", body[position:position + 4])
            kind, data = body[position + 4:position + 8], body[position + 8:position + 8 + length]
            (crc,) = struct.unpack(">I", body[position + 8 + length:position + 12 + length])
            self.assertEqual(crc, zlib.crc32(kind + data) & 0xFFFFFFFF, kind)
            chunks[kind] = data
            position += 12 + length
        self.assertEqual(chunks[b"IHDR"], struct.pack(">IIBBBBB", 3000, 2001, 8, 2, 0, 0, 0))
        # Every row whole (filter byte and three bytes a pixel) and the stream's checksum right:
        # zlib checks the Adler-32 when the stream ends.
        inflater, pending, size = zlib.decompressobj(), chunks[b"IDAT"], 0
        first = inflater.decompress(pending, 9001)
        pending, size = inflater.unconsumed_tail, len(first)
        self.assertEqual(first, b"\0" + first[1:4] * 3000)
        while pending:
            size += len(inflater.decompress(pending, 1 << 22))
            pending = inflater.unconsumed_tail
        size += len(inflater.flush())
        self.assertTrue(inflater.eof)
        self.assertEqual(size, 2001 * 9001)
        self.control.settings(firstUsePictureSize=None)
        self.assertEqual(self.ms.get(path).body[16:24], struct.pack(">II", 560, 300))
        with self.assertRaises(Exception):
            self.control.settings(firstUsePictureSize=[12000])

    def test_software_update_offer_names_a_checkable_installer(self):
        self.control.settings(offerSoftwareUpdate="required", installerArguments=["/tmp/m", "a b; c & <d>"])
        document = ET.fromstring(self.ms.get("/vornnet/vornlinkora/config/config.xml").body)
        self.assertEqual(document.find(".//updateToVersion").get("type"), "mandatory")
        record = document.find(".//installerUrl[@platform='linux']")
        self.assertEqual([a.text for a in record.findall("argument")], ["/tmp/m", "a b; c & <d>"])
        body = self.ms.get(record.get("url")[len(self.ms.base):]).body
        self.assertEqual(int(record.get("size")), len(body))
        self.assertEqual(record.get("sha1"), hashlib.sha1(body).hexdigest())
        self.assertTrue(body.startswith(b"#!/bin/sh"))
        # A digest fault damages the document only; the installer is served as usual.
        self.control.set_fault("software-update", digest="wrong")
        record = ET.fromstring(self.ms.get("/vornnet/vornlinkora/config/config.xml").body).find(".//installerUrl")
        self.assertNotEqual(record.get("sha1"), hashlib.sha1(body).hexdigest())
        self.assertEqual(self.ms.get(record.get("url")[len(self.ms.base):]).body, body)
        with self.assertRaises(Exception):
            self.control.settings(offerSoftwareUpdate="sometime")

    def test_every_installer_record_as_shipped_gives_the_served_installers_size_and_digest(self):
        # The program refuses an installer record without a SHA-1: the built-in document and the
        # service's own file must carry the real ones, and served documents keep them right.
        served = self.ms.get("/vornnet/vornlinkora/config/config.xml").body.decode("utf-8")
        self.control.settings(offerSoftwareUpdate="optional")
        offered = self.ms.get("/vornnet/vornlinkora/config/config.xml").body.decode("utf-8")
        documents = {"built-in": BUILT_IN_CONFIG, "service file": os.path.join(HERE, "config.xml")}
        for name, path in documents.items():
            with open(path, encoding="utf-8") as f:
                documents[name] = f.read()
        documents.update({"served": served, "served with the offer": offered})
        for name, text in documents.items():
            records = list(ET.fromstring(text).iter("installerUrl"))
            self.assertTrue(any(r.get("platform") == "linux" for r in records), name)
            for record in records:
                with self.subTest(name, url=record.get("url")):
                    body = self.ms.get(urllib.parse.urlsplit(record.get("url")).path).body
                    self.assertEqual(record.get("size"), str(len(body)))
                    self.assertEqual(record.get("sha1"), hashlib.sha1(body).hexdigest())

    def test_every_firmware_digest_matches(self):
        document = ET.fromstring(self.ms.get("/vornnet/vornlinkora/config/config.xml").body)
        urls = [(u.text, u.get("sha1")) for u in document.iter("url")]
        urls += [(u.get("url"), u.get("sha1")) for u in document.iter("fwBinaryUrl")]
        self.assertGreater(len(urls), 5)
        for url, sha1 in urls:
            body = request(url, cafile=self.ms.cainfo).body
            self.assertEqual(hashlib.sha1(body).hexdigest(), sha1, url)

    def test_ephemeris_zip_and_not_modified(self):
        path = "/lbs/services/ephemeris/download/1/5d0e8a3c-71f2-4b69-a4d8-2c97e1b05f36/SN9"
        answer = self.ms.get(path, {"If-Modified-Since": "Thu, 01 Jan 1970 00:00:00 GMT"}, https=True)
        self.assertEqual(answer.status, 200)
        with zipfile.ZipFile(io.BytesIO(answer.body)) as z:
            self.assertEqual(len(z.read(z.namelist()[0])), 8192)
        again = self.ms.get(path, {"If-Modified-Since": answer.headers["Last-Modified"]})
        self.assertEqual(again.status, 304)
        self.assertEqual(len(self.control.requests("ephemeris")), 2)

    def test_ping_attaboy_and_put_file(self):
        self.assertEqual(self.ms.get("/", method="HEAD").status, 200)
        lines = self.ms.get("/vornnet/misc/kestrow/attaboys.txt").text.splitlines()
        self.assertTrue(all(line.split(" ", 1)[0].isdigit() for line in lines))
        self.control.put_file("/vornnet/firmware/custom.bin", b"\x00\x01", "application/octet-stream")
        self.assertEqual(self.ms.get("/vornnet/firmware/custom.bin").body, b"\x00\x01")


class KnownBandsTest(unittest.TestCase):
    """A service started with --known-bands knows the scenario bands as imprinted and set up."""

    SCENARIOS = os.path.join(HERE, "..", "..", "plugins", "scenarios")

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.ms = MemberService.start(os.path.join(cls.tmp.name, "state"), os.path.join(cls.tmp.name, "data"),
                                     ["--known-bands", cls.SCENARIOS])

    @classmethod
    def tearDownClass(cls):
        cls.ms.stop()
        cls.tmp.cleanup()

    def scenario_band(self, name):
        with open(os.path.join(self.SCENARIOS, name + ".json"), encoding="utf-8") as f:
            attributes = json.load(f)["attributes"]
        return {"din": attributes["athlete.1.din"], "udi": attributes["athlete.1.udi"],
                "access-token": attributes["athlete.1.accessToken"],
                "refresh-token": attributes["athlete.1.refreshToken"]}

    def test_each_band_syncs_with_its_own_identity_and_tokens(self):
        for name, first_name in (("torvane-healthy", "Alex"), ("torvanese-healthy", "Sam"), ("sarkel-healthy", "Robin")):
            with self.subTest(name):
                variables = self.scenario_band(name)
                self.assertEqual(self.ms.call("tv", "get-profile", variables).json()["firstName"], first_name)
                answer = self.ms.call("tv", "get-sync-params", variables)
                self.assertEqual(answer.status, 200, answer)
        devices = self.ms.control.state()["devices"]
        self.assertEqual(len({d["userDeviceId"] for d in devices}), len(devices), "one identity per band")

    def test_a_band_without_identity_is_known_by_its_serial_number(self):
        with open(os.path.join(self.SCENARIOS, "torvane-lost-identity.json"), encoding="utf-8") as f:
            scenario = json.load(f)
        attributes = scenario["attributes"]
        self.assertNotIn("athlete.1.din", attributes)
        variables = {"access-token": attributes["athlete.1.accessToken"]}
        devices = self.ms.call("tv", "get-profile", variables).json()["deviceList"]
        match = [d for d in devices if d["serialNumber"] == scenario["serialNumber"]]
        self.assertEqual(len(match), 1, devices)
        info = self.ms.call("tv", "get-device-info", dict(variables, udi=match[0]["userDeviceId"])).json()
        self.assertEqual(info["din"], scenario["serviceIdentity"]["din"])
        self.assertEqual(info["deviceString"], attributes["device.band-name"], "the band's name is the member's")

    def test_a_reset_brings_the_bands_back_and_their_refresh_tokens_work(self):
        variables = self.scenario_band("torvane-healthy")
        self.ms.control.reset()
        answer = self.ms.call("tv", "refresh-access-token", variables,
                              {"grant_type": "refresh_token", "refresh_token": variables["refresh-token"]})
        self.assertEqual(answer.status, 200, answer)
        self.ms.control.reset()
        self.assertEqual(self.ms.call("tv", "get-sync-params", variables).status, 200)

    def test_scenarios_say_how_the_service_knows_their_tokens(self):
        expired = self.scenario_band("torvane-token-expired")
        answer = self.ms.call("tv", "get-sync-params", expired)
        self.assertEqual((answer.status, answer.json()["error"]), (401, "invalid_token"))
        answer = self.ms.call("tv", "refresh-access-token", expired,
                              {"grant_type": "refresh_token", "refresh_token": expired["refresh-token"]})
        self.assertEqual(answer.status, 200, answer)

        lost = self.scenario_band("torvane-tokens-lost")
        answer = self.ms.call("tv", "refresh-access-token", lost,
                              {"grant_type": "refresh_token", "refresh_token": lost["refresh-token"]})
        self.assertEqual((answer.status, answer.json()["error"]), (401, "invalid_grant"))
        recovered = self.ms.call("tv", "get-access-token", {"din": lost["din"], "udi": lost["udi"]})
        self.assertEqual(recovered.status, 200, recovered)


if __name__ == "__main__":
    unittest.main()

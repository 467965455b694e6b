"""Faulted uploads of every device family that uploads records, through the real program against
the local member web service: one faulted sync, then a clean one (the program started again, the
device plugged in again), then what the service holds against what the device had.

  lost        records the device had that the service never stored
  duplicates  records the service accepted more than once

A simulated device lives in the program's process, so a device plugged in again starts from its
scenario: what a real device would have kept across the fault (the last-sync token the program
wrote to a second-generation band, an erased store) is read from the program's log and written
into the scenario plugged in for the clean sync. The sensor-puck charger uploads no records and
has no row.

Every case runs in its own home, with its own member service, X server and program, several at
a time.
"""

import json
import os
import re
import signal
import unittest
from dataclasses import dataclass

from programrun import SCENARIOS, IsolatedHome, start_member_service, start_x_server, stop, run_side_by_side, wait

PIN = "FT-PIN-0001"
PASS_ENDS = ("Back from processNewDevice()", "showSitRep")     # the pass ended, well or with a report
PARALLEL = int(os.environ.get("LINKORA_FAULT_TABLE_JOBS", "6"))
# Every wait polls for what it waits for; these only bound a case that went wrong, and are
# generous so that a machine busy with other suites is slow, never wrong.
START_S, PASS_S, CALL_S = 120, 180, 60


@dataclass(frozen=True)
class Family:
    scenario: str
    upload: str               # the service whose call the fault hits
    needs_pin: bool = False
    # The service of the family's first upload call, where that is not `upload`: a kill meant
    # to come before the upload holds this call, so that a kill the machine delays cannot land
    # after something went up.
    first_upload: str = None
    # What shows that the program has taken the service's answer to its first upload call and
    # moved on: the next upload call (held by the test), or, for a family that sends all its
    # records in one call, a line the program logs once it has read the answer.
    answer_taken_line: str = None


FAMILIES = {
    "first band": Family("torvane-healthy", "sync", answer_taken_line=r"uploaded \d+ workouts"),
    # Its sessions go first: the fault hits the first activity, after the sessions went up.
    "second band": Family("torvanese-healthy", "sync", first_upload="create-session"),
    "GPS watch": Family("kestrow-runs", "kestrow/sync", needs_pin=True),
    "wrist unit": Family("dalrit-sync", "dalrit/sync", needs_pin=True),
}

@dataclass(frozen=True)
class Fault:
    answer: tuple = ()        # how the upload service answers its next call: (key, value) pairs
    action: str = None        # what the test does: "kill-before", "kill-on-call", "unplug-on-call",
                              # "kill-after-answer", "unplug-after-answer"
    # How long the program's transfer waits without data before it gives up: long enough that
    # only the fault that is about a time-out ever reaches it.
    client_timeout: int = 60


CLIENT_TIMEOUT_S = 2
ELSEWHERE = "the service under another host name"     # filled in per case: it names the service's port
# A call held this long leaves the test ample time to kill the program or unplug the device
# while the call is still open, however slowly the machine runs.
HOLD_S = 6

FAULTS = {
    "none": Fault(),
    # Should the kill come late, the call it did not stop is dropped unanswered all the same.
    "kill -9 before the upload": Fault((("delay", HOLD_S), ("drop", True)), "kill-before"),
    # The connection dies with the program: the service never gets the whole request.
    "kill -9 during the upload": Fault((("delay", HOLD_S), ("drop", True)), "kill-on-call"),
    # The service stores the upload after the program died waiting for the answer.
    "kill -9 after the service accepted": Fault((("delay", HOLD_S),), "kill-on-call"),
    "HTTP 500": Fault((("status", 500), ("body", "failure"))),
    # The first record goes up; the second is refused and ends the sync.
    "HTTP 500 on the second record": Fault((("status", 500), ("body", "failure"), ("skip", 1))),
    "dropped connection": Fault((("drop", True),)),
    "malformed answer": Fault((("body", "malformed"),)),
    "answer after the client's time-out": Fault((("delay", CLIENT_TIMEOUT_S + 4),), client_timeout=CLIENT_TIMEOUT_S),
    # The program sees the device go while it waits for the answer, which the service then stores.
    "unplugged during the upload": Fault((("delay", HOLD_S),), "unplug-on-call"),
    # A front server sends the upload on to another origin (the service itself under another
    # name, which its certificate covers): nothing of the upload, PIN or run may arrive there.
    "redirected to another origin": Fault((("location", ELSEWHERE),)),
    # The program has the service's answer to its first upload and ends right after it, before
    # it could tell the device: only what the program itself noted keeps that record from going
    # up again.
    "kill -9 right after the service's answer": Fault(action="kill-after-answer"),
    "unplugged right after the service's answer": Fault(action="unplug-after-answer"),
}
AFTER_ANSWER = ("kill-after-answer", "unplug-after-answer")

# The duplicates no client can avoid: the service accepted a record and the program never
# learned it, because it died, gave up waiting or the device went before the answer came, so
# neither the device's own record (a token, an erased store) nor the program's record of what
# the service accepted was written. Every other fault leaves the program knowing what went up.
# The first band has none: the service itself moves its last-sync offset when it stores an
# upload. {(family, fault): duplicates}
INHERENT_DUPLICATES = {
    ("second band", "answer after the client's time-out"): 1,
    ("second band", "kill -9 after the service accepted"): 1,
    ("second band", "unplugged during the upload"): 1,
    ("GPS watch", "kill -9 after the service accepted"): 1,
    ("GPS watch", "unplugged during the upload"): 1,
    ("wrist unit", "kill -9 after the service accepted"): 1,
    ("wrist unit", "unplugged during the upload"): 1,
}


def scenario_document(family, token=None, erased=False):
    with open(SCENARIOS / (family.scenario + ".json"), encoding="utf-8") as f:
        document = json.load(f)
    attributes = document.setdefault("attributes", {})
    if family.needs_pin:
        attributes["athlete.1.pin"] = PIN
    if token is not None:
        attributes["device.last-sync-token"] = {"uint": token}
    if erased:
        attributes["workout.storage.used"] = {"uint": 0}
        attributes["workout.count"] = {"uint": 0}
        document.pop("workouts", None)
    return document


def plug_in(home, family, document):
    folder = home.data_folder / "simulator"
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / (family.scenario + ".json")
    temporary = folder / ("." + target.name + ".part")
    temporary.write_text(json.dumps(document))
    os.replace(temporary, target)
    return target


def passes_ended(log):
    return sum(log.count(end) for end in PASS_ENDS)


def device_state(family, log):
    """What the device keeps across the fault, read from what the program logged it did."""
    tokens = re.findall(r"setting last sync token (\d+)", log)
    token = int(tokens[-1]) if tokens and family.scenario.startswith("torvanese") else None
    erased = family.needs_pin and "beginning erase of workouts from device" in log
    return token, erased


def end_case(process, x_server, service, home, keep=False):
    """Ends what a case started, the program first (killed if it still runs)."""
    if process is not None and process.poll() is None:
        process.kill()
        process.wait()
    x_server.terminate()
    x_server.wait()
    service.stop()
    home.cleanup(keep=keep)


def run_case(family_name, fault_name):
    """One faulted sync and one clean sync; answers the row of the table, or raises."""
    family = FAMILIES[family_name]
    fault = FAULTS[fault_name]
    home = IsolatedHome()
    service = start_member_service(home)
    x_server, display = start_x_server()
    process = None
    try:
        if family.needs_pin:
            service.control.confirm_pin(PIN, email="runner@example.org", screenName="Runner")

        def start_program(client_timeout):
            program = home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                 "--disable-firmware-update=1", "--low-speed-timeout=%d" % client_timeout,
                                 DISPLAY=display)
            if not wait(lambda: home.log_text().count("waiting for device") > starts, START_S):
                raise RuntimeError("the program never waited for a device:\n" + home.log_text()[-3000:])
            return program

        held = [family.upload] + ([family.first_upload] if fault.action == "kill-before" and family.first_upload else [])
        # After the answer, the call held is the next upload, which then never reaches the service.
        after_answer = fault.action in AFTER_ANSWER
        answer = (("skip", 1), ("delay", HOLD_S), ("drop", True)) if after_answer and not family.answer_taken_line else fault.answer

        def upload_calls():
            return service.control.requests(family.upload)

        def held_calls():
            return [call for name in held for call in service.control.requests(name)]

        def calls_answered():
            """Every upload call came to its end on the service's side (answered, refused or
            dropped), so what it stores is stored."""
            return all(call.get("status") is not None for call in held_calls())

        # The faulted sync.
        starts = 0
        process = start_program(fault.client_timeout)
        elsewhere = service.control.health()["base"].replace("127.0.0.1", "localhost")
        answer = tuple((key, elsewhere + "/" + family.upload if value == ELSEWHERE else value) for key, value in answer)
        if answer:
            for name in held:
                service.control.set_fault(name, count=1, **dict(answer))
        plugged = plug_in(home, family, scenario_document(family))
        if fault.action == "kill-before":
            if not wait(lambda: "setState ConnectingToInternet" in home.log_text(), PASS_S):
                raise RuntimeError("no upload began:\n" + home.log_text()[-3000:])
            process.send_signal(signal.SIGKILL)
        elif fault.action in ("kill-on-call", "unplug-on-call") + AFTER_ANSWER:
            if after_answer and family.answer_taken_line:
                came = wait(lambda: re.search(family.answer_taken_line, home.log_text()), PASS_S)
            else:
                came = wait(lambda: len(upload_calls()) > (1 if after_answer else 0), PASS_S)
            if not came:
                raise RuntimeError("the faulted call never came:\n" + home.log_text()[-3000:])
            if after_answer and upload_calls()[0].get("status") != 200:
                raise RuntimeError("the first upload was not accepted: the case did not test an end after the "
                                   "service's answer")
            if fault.action in ("kill-on-call", "kill-after-answer"):
                process.send_signal(signal.SIGKILL)
            else:
                plugged.unlink()
                if not wait(lambda: passes_ended(home.log_text()) > 0 or "setState NoDevice" in home.log_text(), PASS_S):
                    raise RuntimeError("the program never saw the device go:\n" + home.log_text()[-3000:])
        elif not wait(lambda: passes_ended(home.log_text()) > 0, PASS_S):
            raise RuntimeError("the faulted pass never ended:\n" + home.log_text()[-3000:])
        process.wait(10) if fault.action in ("kill-before", "kill-on-call", "kill-after-answer") else stop(process)
        if not wait(calls_answered, CALL_S):
            raise RuntimeError("the service never finished the faulted call")
        if fault.action == "kill-before" and any(call["status"] for call in held_calls()):
            raise RuntimeError("the service answered an upload call before the kill: the case did not "
                               "test a kill before the upload")
        first_log = home.log_text()
        if fault_name == "redirected to another origin":
            arrived = [call["path"] for call in service.control.requests()
                       if any(key.lower() == "host" and value.startswith("localhost")
                              for key, value in call.get("headers", {}).items())]
            if arrived or "redirect refused" not in first_log:
                raise RuntimeError("the redirect to another origin was followed: %s arrived there; log: %s"
                                   % (arrived, first_log[-2000:]))
        token, erased = device_state(family, first_log)
        if after_answer:
            token = None        # the device never took what it was told: it offers everything again
        if plugged.exists():
            plugged.unlink()
        service.control.clear_faults()

        # The clean sync: a new program, the device plugged in again as it was left.
        starts = first_log.count("waiting for device")
        process = start_program(Fault.client_timeout)
        plug_in(home, family, scenario_document(family, token, erased))
        if not wait(lambda: passes_ended(home.log_text()) > passes_ended(first_log), PASS_S):
            raise RuntimeError("the clean pass never ended:\n" + home.log_text()[-3000:])
        stop(process)
        records = service.control.records()
        return {"records": records["records"], "duplicates": records["duplicates"], "erased": erased}
    finally:
        end_case(process, x_server, service, home)


class UploadFaultTable(unittest.TestCase):

    def test_no_fault_loses_a_record_or_sends_one_twice_unless_it_cannot_be_known(self):
        families = [f for f in FAMILIES if f in os.environ.get("LINKORA_FAULT_TABLE_FAMILIES", ",".join(FAMILIES))]
        cases = [(family, fault) for family in families for fault in FAULTS]
        results = run_side_by_side(run_case, cases, PARALLEL)

        rows, failures = [], []
        for family in families:
            reference = results[(family, "none")]
            for fault in FAULTS:
                result = results[(family, fault)]
                if isinstance(result, Exception) or isinstance(reference, Exception):
                    rows.append(f"{family:12} | {fault:36} | error: {str(result or reference).splitlines()[0]}")
                    failures.append(f"{family} / {fault}: {result if isinstance(result, Exception) else reference}")
                    continue
                had = set(reference["records"])
                lost = len(had - set(result["records"]))
                duplicates = len(result["duplicates"])
                expected = INHERENT_DUPLICATES.get((family, fault), 0)
                rows.append(f"{family:12} | {fault:36} | records {len(had):5} | lost {lost:4} | duplicates {duplicates:4}"
                            + (" (inherent)" if (family, fault) in INHERENT_DUPLICATES else ""))
                if lost or duplicates != expected:
                    failures.append(f"{family} / {fault}: lost {lost}, duplicates {duplicates} (expected {expected}): "
                                    + ", ".join(result["duplicates"][:8]))
        print("\n" + "\n".join(rows), flush=True)
        self.assertEqual(failures, [])


def unplug_all(home, plugged):
    """Unplugs the devices and waits until the program has seen the last one go."""
    gone = home.log_text().count("setState NoDevice")
    for path in plugged:
        path.unlink()
    if not wait(lambda: home.log_text().count("setState NoDevice") > gone, PASS_S):
        raise AssertionError("the program never saw the devices go:\n" + home.log_text()[-3000:])


class TwoBandsTogether(unittest.TestCase):
    """Both band generations plugged in together, the second-generation band's pass ended by
    the other band after its activities went up (the program asks for one device at a time):
    each band plugged in alone afterwards sends nothing the service already holds. A simulated band forgets what it was told when it is
    unplugged, so plugged in again it offers every activity it offered before: only the
    program's own record of what the service accepted keeps them from going up twice."""

    BANDS = (FAMILIES["second band"], FAMILIES["first band"])

    def test_each_band_alone_afterwards_sends_nothing_twice(self):
        home = IsolatedHome()
        service = start_member_service(home)
        x_server, display = start_x_server()
        process = None
        kept = False
        try:
            process = home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                 "--disable-firmware-update=1", DISPLAY=display)
            self.assertTrue(wait(lambda: "waiting for device" in home.log_text(), START_S), home.log_text()[-3000:])
            # The second-generation band first, so that its pass is the one the other band ends.
            together = [plug_in(home, self.BANDS[0], scenario_document(self.BANDS[0]))]
            self.assertTrue(wait(lambda: "attaching torvanese" in home.log_text(), START_S), home.log_text()[-3000:])
            together.append(plug_in(home, self.BANDS[1], scenario_document(self.BANDS[1])))
            self.assertTrue(wait(lambda: "setState MultipleDevices" in home.log_text(), PASS_S),
                            "the second band was never noticed:\n" + home.log_text()[-3000:])
            activities_together = len(service.control.kept("activity"))
            unplug_all(home, together)

            for band in self.BANDS:
                ended = passes_ended(home.log_text())
                plugged = plug_in(home, band, scenario_document(band))
                self.assertTrue(wait(lambda: passes_ended(home.log_text()) > ended, PASS_S),
                                f"{band.scenario} alone: the pass never ended:\n" + home.log_text()[-3000:])
                unplug_all(home, [plugged])
            stop(process)
            records = service.control.records()
            self.assertGreater(activities_together, 0, "no activity went up while both bands were plugged in: the "
                                                       "case did not test a pass the other band ended")
            self.assertEqual(records["duplicates"], [])
            for prefix in ("sample:", "session:", "activity:"):
                self.assertTrue(any(r.startswith(prefix) for r in records["records"]),
                                f"no {prefix} record reached the service: {sorted(records['records'])[:10]}")
            kept = True
        finally:
            end_case(process, x_server, service, home, keep=not kept)


if __name__ == "__main__":
    unittest.main()

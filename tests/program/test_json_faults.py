"""JSON from outside that the parser cannot take (nested far past any real answer) and a member
web service that answers nothing but that, through the real program: the program keeps running,
the window says what went wrong, and the service is not flooded: after a failure the program
waits (a growing delay, the device plugged in again, or the user's TRY AGAIN) before it tries
again. A service catalogue nested as deep is refused with a message on stderr and in the window.

Every case runs in its own home, with its own member service, X server and program, side by
side. The request counts are over a fixed stretch after the device was taken up: a program
that tries again at once sends hundreds in that time, one that waits a handful at most.
"""

import os
import threading
import unittest
from dataclasses import dataclass

from programrun import isolated_home, plug_in, start_x_server, stop, run_side_by_side, wait
from windowwalk import Walk

# jsoncpp's own limit is 1000 levels; past it, it throws instead of answering "malformed".
DEEP_ANSWER = "[" * 1100 + "]" * 1100
DEEP_CATALOGUE = '{"a":' * 5000 + "1" + "}" * 5000
# How long the requests are counted after the device was taken up: a fixed stretch on purpose,
# the one timed observation here (what is counted is a rate, so it does not stretch on a busy
# machine). Every other wait below polls for what it waits for; their deadlines only bound a
# case that went wrong (and stretch with LINKORA_TEST_TIME_FACTOR).
COUNTED_S = 75
START_S, TAKE_UP_S, MESSAGE_S = 120, 120, 120
PARALLEL = int(os.environ.get("LINKORA_JSON_FAULT_JOBS", "7"))
TAKE_UP = "Calling processNewDevice()"
WINDOW_MESSAGE = "showSitRep"


@dataclass(frozen=True)
class Case:
    scenario: str
    faulted: str              # the service whose every answer is the deep text ("*": all)
    counted: tuple = ()       # the services counted; none: every request
    most: int = 10            # the most requests allowed in the counted stretch
    says_so: bool = False     # the window must show a message


CASES = {
    # The profile fetch of the first band's pass; the token refresh that the band's dead token
    # needs first.
    "first band, deep profile": Case("torvane-healthy", "get-profile", ("get-profile", "refresh-access-token"), 6, True),
    "first band, deep token refresh": Case("torvane-token-expired", "refresh-access-token",
                                           ("get-profile", "refresh-access-token"), 6, True),
    # Every family that talks to the service, against a service that answers only that.
    "first band": Case("torvane-healthy", "*"),
    "second band": Case("torvanese-healthy", "*"),
    "sensor-puck charger": Case("zylbase-pucks", "*"),
    "wrist unit": Case("dalrit-sync", "*"),
    "GPS watch": Case("kestrow-runs", "*"),
}


def run_case(name):
    """Answers (requests counted, whether the window showed a message, whether the program
    still ran), or raises."""
    case = CASES[name]
    walk = Walk(with_tray=False, start_now=False)
    home, service = walk.home, walk.service
    try:
        process = walk.start_program(timeout=START_S)
        service.control.set_fault(case.faulted, text=DEEP_ANSWER, contentType="application/json")
        before = len(service.control.requests())
        plug_in(home, case.scenario)
        if not wait(lambda: TAKE_UP in home.log_text(), TAKE_UP_S):
            raise RuntimeError("the device was never taken up:\n" + home.log_text()[-3000:])
        # The requests are looked at when the counted stretch ends (see COUNTED_S), whether
        # or not the window's message has come by then: its wait, which stretches, must not
        # stretch the count.
        requests = []
        count = threading.Timer(COUNTED_S, lambda: requests.append(service.control.requests()[before:]))
        count.start()
        message = lambda: WINDOW_MESSAGE in home.log_text()  # noqa: E731
        # A case that need not show one only tells whether it did during the stretch.
        shown = wait(message, MESSAGE_S) if case.says_so else None
        count.join()
        if shown is None:
            shown = message()
        if not requests:
            raise RuntimeError("the service's requests could not be read at the end of the counted stretch")
        calls = [r for r in requests[0] if not case.counted or r.get("service") in case.counted]
        running = process.poll() is None
        return {"requests": len(calls), "services": sorted({str(r.get("service")) for r in calls}),
                "shown": shown, "running": running}
    finally:
        walk.close()


class JsonFaultTest(unittest.TestCase):

    def test_deep_answers_crash_nothing_are_reported_and_are_not_asked_for_again_at_once(self):
        results = {name: result for (name,), result in run_side_by_side(run_case, [(name,) for name in CASES], PARALLEL).items()}
        rows, failures = [], []
        for name, case in CASES.items():
            result = results[name]
            if isinstance(result, Exception):
                rows.append(f"{name:32} | error: {str(result).splitlines()[0]}")
                failures.append(f"{name}: {result}")
                continue
            rows.append(f"{name:32} | requests {result['requests']:4} (at most {case.most}) | message shown "
                        f"{result['shown']} | running {result['running']} | {', '.join(result['services'])}")
            if result["requests"] > case.most or (case.says_so and not result["shown"]) or not result["running"]:
                failures.append(f"{name}: {result}")
        print("\n" + "\n".join(rows), flush=True)
        self.assertEqual(failures, [])


class DeepCatalogueTest(unittest.TestCase):

    def test_a_catalogue_nested_past_the_limit_is_refused_on_stderr_and_in_the_window(self):
        home = isolated_home(self)
        home.data_folder.mkdir(parents=True)
        catalogue = home.data_folder / "local.json"
        catalogue.write_text(DEEP_CATALOGUE)
        x_server, display = start_x_server()
        self.addCleanup(x_server.wait)
        self.addCleanup(x_server.terminate)
        stderr_path = home.root / "stderr.txt"
        with open(stderr_path, "wb") as stderr:
            process = home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                 stderr=stderr, DISPLAY=display)
        self.addCleanup(stop, process)
        self.assertTrue(home.wait_for_log("alert shown: LinkoraApp::unreadable-service-catalogue", timeout=60),
                        home.log_text()[-3000:])
        said = stderr_path.read_text(errors="replace")
        self.assertIn(str(catalogue), said)
        self.assertIn("cannot be read", said)


if __name__ == "__main__":
    unittest.main()

"""Answers that never end, from the local member web service, through the real program: the first
band's profile, the wrist unit's PIN status, the configuration document, the firmware image of a
required update and the watch's ephemeris archive each come as a body without end (the service's
fault "endless"), and a profile comes as one complete answer of 24 MiB. In each case the program's
resident memory stays under 150 MiB (an answer held whole would take gigabytes), its window goes on
answering while the answer streams and after it was refused, the call fails the way a failed or
malformed answer fails (with a log line that names the transfer's limit), and once the fault is
cleared the next normal answer is served. How fast the window answers meanwhile is measured by
bench/endless_answers.py, which runs these cases and prints the figures. Every case runs twice: as it starts, and with the program's address space capped at
1 GiB, where the program also keeps a quarter of its address space free.

Every case runs in its own home, with its own member service, X server and program, side by side.
A case whose program's memory passes the bound is ended there (the program killed), so a program
that takes what it is sent cannot take the machine's memory with it. The window's answers are
timed through the program's layout report, which its window's own thread writes; a slow answer
that the window's thread spent mostly waiting for a processor is the busy machine's, not the
program's, and is reported apart.
"""

import os
import re
import signal
import threading
import time
import unittest
from dataclasses import dataclass, field

from programrun import memory_kib, plug_in, run_side_by_side, unplug, wait
from windowwalk import Walk

RSS_BOUND_KIB = 150 * 1024
# The window's goal for an answer, which the benchmark prints its figures against; here it only
# tells a slow answer that the machine kept waiting from the program's own.
ANSWER_BOUND_S = 0.5
ADDRESS_SPACE_CAP = 1 << 30
# Under the cap, the program's address space keeps a quarter of it free: room for what a transfer,
# a parse or a picture needs at once (reservations that grow with every thread took most of it).
ADDRESS_SPACE_BOUND_KIB = ADDRESS_SPACE_CAP * 3 // 4 // 1024
CAPPED = ("prlimit", "--as=%d" % ADDRESS_SPACE_CAP, "--")
# How long the window is watched after the call failed: the refusal and what follows it.
AFTER_S = 2.0
# The service holds each endless answer back this long before it begins, so that the window is
# watched while the answer streams, not while the program starts or takes the device up.
STREAM_DELAY_S = 4
# Deadlines, stretched on a busy machine; they only bound a case that went wrong.
START_S, FAIL_S, SERVED_S = 120, 100, 120
# A probe that gets no answer in this time stops waiting: the window is frozen (not stretched).
PROBE_LIMIT_S = 10.0
# A slow probe is the busy machine's, not the program's, when the time that the window's thread
# and the probing thread spent waiting for a processor (the kernel's run-queue wait of each) covers
# all of it but the bound: a window held by work on an answer, or blocked on a lock, is running or
# asleep, not waiting to run.
PARALLEL = int(os.environ.get("LINKORA_ENDLESS_JOBS", "3"))
# A whole answer, not an endless one: an unfinished JSON text of 24 MiB, which a program that
# takes it whole still holds within the memory bound, and then reads on its window's thread.
WHOLE_JUNK = '{"result": "success", "pad": "' + "0123456789abcdef" * (24 * 65536)
EPHEMERIS_KEY = "5d0e8a3c-71f2-4b69-a4d8-2c97e1b05f36"
FIRMWARE_DOWNLOAD_FAILED = "AlertBox::firmware-update-download-failed,try-again?"
REQUIRED_OFFER = "AlertBox::firmware-update-required-for-this-software-version? device: %s"
LIMIT_LINE = "bytes, its limit"


@dataclass(frozen=True)
class Case:
    scenario: str
    service: str              # the service or download whose answer never ends
    failed: str               # the log line that says the call failed, as for a malformed answer
    fault: dict = field(default_factory=lambda: {"body": "endless"})
    # The fault stands when the program starts, and the call fails before the device comes: the
    # configuration document, which the program fetches at start and once more for a device.
    at_start: bool = False
    offer: str = None         # a box the device brings that is accepted first (a required update)
    args: tuple = ()


CASES = {
    "first band's profile": Case("torvane-healthy", "get-profile", "showSitRep"),
    "first band's profile, 24 MiB whole": Case("torvane-healthy", "get-profile", "showSitRep",
                                               {"text": WHOLE_JUNK, "contentType": "application/json"}),
    "wrist unit's PIN status": Case("dalrit-sync", "get_pin_status", "getVerifiedPinProtoThread failed"),
    "configuration document": Case("torvane-healthy", "config", "Request FAILED downloading CONFIG.DAT", at_start=True),
    "required firmware image": Case("torvanese-fw-mandatory", "firmware", "alert shown: " + FIRMWARE_DOWNLOAD_FAILED,
                                    offer=REQUIRED_OFFER),
    "watch's ephemeris archive": Case("kestrow-runs", "ephemeris", "ephemeris download failed",
                                      args=("--sgee-url={base}/lbs/services/ephemeris/download/1/%s/" % EPHEMERIS_KEY,)),
}


class MemoryWatch(threading.Thread):
    """Reads the program's resident memory every 50 ms and kills the program the moment it
    passes the bound."""

    def __init__(self, process):
        super().__init__(daemon=True)
        self.process = process
        self.peak_kib = 0
        self.address_space_kib = 0
        self.killed = False
        self.done = threading.Event()

    def run(self):
        while not self.done.wait(0.05):
            try:
                rss, highest, address_space = memory_kib(self.process.pid, ("VmRSS", "VmHWM", "VmPeak"))
            except (OSError, ValueError, KeyError):
                return      # the program has ended
            self.peak_kib = max(self.peak_kib, rss, highest)
            self.address_space_kib = max(self.address_space_kib, address_space)
            if rss > RSS_BOUND_KIB:
                self.killed = True
                self.process.send_signal(signal.SIGKILL)
                return

    def stop(self):
        self.done.set()
        self.join()


def run_queue_wait_s(task):
    """How long a thread (a /proc task folder) has waited for a processor, in seconds; 0 where the
    kernel does not keep it, which holds every slow answer against the program."""
    try:
        return int(open(os.path.join(task, "schedstat")).read().split()[1]) / 1e9
    except (OSError, IndexError, ValueError):
        return 0.0


class WindowProbe(threading.Thread):
    """Asks the program for its layout, again and again, and keeps the slowest answer of each
    stretch ("start-up" until the answer begins, then "streaming" and "after refusal"; a probe
    counts in the stretch in which its answer came); a probe that gets no answer within
    PROBE_LIMIT_S counts as that long. A slow probe while the program
    was starved of the processor (see run_queue_wait_s) is kept apart, in `starved`."""

    def __init__(self, walk):
        super().__init__(daemon=True)
        self.walk = walk
        self.worst = {}
        self.worst_at = {}    # when the slowest probe of each stretch was asked
        self.starved = {}     # the slowest probe of each stretch that the machine kept waiting
        self.stretch = "start-up"
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set() and self.walk.process.poll() is None:
            asked = time.time()
            try:
                waiting = self.machine_wait_s()
                took = self.walk.layout_answer_time(PROBE_LIMIT_S)
                waiting = self.machine_wait_s() - waiting
            except OSError:
                return      # the program has ended
            took = PROBE_LIMIT_S if took is None else took
            stretch = self.stretch
            if took >= ANSWER_BOUND_S and took - waiting < ANSWER_BOUND_S:
                self.starved[stretch] = max(self.starved.get(stretch, 0.0), took)
            elif took > self.worst.get(stretch, 0.0):
                self.worst[stretch] = took
                self.worst_at[stretch] = asked
            self.done.wait(0.05)

    def machine_wait_s(self):
        """The run-queue wait so far of the program's window thread (its main thread) and of
        this probing thread."""
        pid = self.walk.process.pid
        return (run_queue_wait_s("/proc/%d/task/%d" % (pid, pid))
                + run_queue_wait_s("/proc/self/task/%d" % threading.get_native_id()))

    def stop(self):
        self.done.set()
        self.join()


def recover(walk, case, mark):
    """With the fault cleared: the next normal answer of the failed call is served. True when it was."""
    home, service = walk.home, walk.service
    since = lambda: home.log_text()[mark:]  # noqa: E731
    if case.service == "firmware":
        # The failed download's box offers TRY AGAIN (its rightmost button).
        walk.answer_box_with_key(FIRMWARE_DOWNLOAD_FAILED, "Return", mark)
        return wait(lambda: "doDownloads: firmware downloads succeeded" in since(), SERVED_S)
    again = len(home.log_text())
    if case.at_start:
        # The device comes now: the program fetches the document once more for it.
        plug_in(home, case.scenario)
    else:
        # The device unplugged and plugged in again (the wrist unit as one whose workouts are new).
        unplug(home, case.scenario)
        walk.wait_for_log("setState NoDevice", mark, timeout=60)
        again = len(home.log_text())
        plug_in(home, case.scenario, name=case.scenario + "-again",
                serial_number="0099" if case.scenario.startswith("dalrit") else None)
    after = lambda: home.log_text()[again:]  # noqa: E731
    wanted = {"get-profile": lambda: [r for r in service.control.requests("sync") if r["status"] == 200],
              "get_pin_status": lambda: "ready status: Workouts uploaded." in after(),
              "config": lambda: "Downloaded a good config file" in after(),
              "ephemeris": lambda: "new SGEE expiration" in after()}[case.service]
    served = wait(lambda: wanted() or walk.process.poll() is not None, SERVED_S) and walk.process.poll() is None
    return bool(served and wanted())


def log_while(log, start, seconds):
    """The program's log lines written from `start` (a time.time()) for `seconds`: what its
    window was busy with while a probe waited."""
    def second_of_day(when):
        moment = time.localtime(when)
        return moment.tm_hour * 3600 + moment.tm_min * 60 + moment.tm_sec + when % 1
    first, last = second_of_day(start) - 0.2, second_of_day(start) + seconds + 0.05
    lines = []
    for line in log.splitlines():
        stamp = re.match(r"\**\[(\d+):(\d+):(\d+)\.(\d+)\]", line)
        if stamp:
            hours, minutes, seconds_, milliseconds = map(int, stamp.groups())
            if first <= hours * 3600 + minutes * 60 + seconds_ + milliseconds / 1000 <= last:
                lines.append(line[:200])
    return "\n".join(lines)


def answer_began(service, name):
    """Whether the service has begun a faulted answer of `name` (it records the status first)."""
    return any(r.get("fault") and r.get("status") for r in service.control.requests(name))


def run_case(name, capped):
    """The case's figures (peak memory, slowest window answers, what the log said), or raises."""
    case = CASES[name]
    walk = Walk(with_tray=False, start_now=False)
    home, service = walk.home, walk.service
    memory = probe = None
    try:
        service.control.set_fault(case.service, delay=STREAM_DELAY_S, **case.fault)
        args = [a.format(base=service.base) for a in case.args]
        mark = len(home.log_text())
        process = walk.start_program(*args, timeout=START_S, launcher=CAPPED if capped else ())
        memory = MemoryWatch(process)
        memory.start()
        probe = WindowProbe(walk)
        probe.start()
        ended = lambda: process.poll() is not None  # noqa: E731
        if not case.at_start:
            plug_in(home, case.scenario)
        if case.offer:
            walk.answer_box_with_key(case.offer, "Return", mark, timeout=60)
        wait(lambda: answer_began(service, case.service) or ended(), FAIL_S)
        probe.stretch = "streaming"
        failed = wait(lambda: case.failed in home.log_text()[mark:] or ended(), FAIL_S) and not ended()
        probe.stretch = "after refusal"
        if failed:
            time.sleep(AFTER_S)
        probe.stop()
        limit_logged = LIMIT_LINE in home.log_text()[mark:]
        service.control.clear_faults()
        served = failed and not ended() and recover(walk, case, mark)
        memory.stop()
        return {"peak_mib": memory.peak_kib / 1024.0, "address_space_mib": memory.address_space_kib / 1024.0,
                "killed": memory.killed, "worst": dict(probe.worst),
                "worst_at": dict(probe.worst_at), "starved": dict(probe.starved),
                "failed": failed, "limit_logged": limit_logged, "served": served, "running": not ended(),
                "log": home.log_text()}
    finally:
        for watcher in (probe, memory):
            if watcher is not None and watcher.is_alive():
                watcher.stop()
        walk.close()


class EndlessAnswerTest(unittest.TestCase):

    def test_answers_of_any_size_keep_memory_bounded_and_the_window_answering(self):
        runs = [(name, capped) for capped in (False, True) for name in CASES]
        results = run_side_by_side(run_case, runs, PARALLEL)
        rows, failures = [], []
        for (name, capped), result in results.items():
            title = "%s%s" % (name, ", capped at 1 GiB" if capped else "")
            if isinstance(result, Exception):
                rows.append("%-52s | error: %s" % (title, str(result).splitlines()[0] if str(result) else repr(result)))
                failures.append("%s: %r" % (title, result))
                continue
            worst = {stretch: took for stretch, took in result["worst"].items() if stretch != "start-up"}
            rows.append("%-52s | peak %6.1f MiB%s, address space %6.1f MiB | window %s%s | failed as usual %s | limit logged %s"
                        " | next served %s"
                        % (title, result["peak_mib"], " (killed)" if result["killed"] else "", result["address_space_mib"],
                           ", ".join("%s %.3f s" % item for item in sorted(result["worst"].items())) or "never answered",
                           ''.join(" (machine busy: %s %.3f s)" % item for item in sorted(result["starved"].items())),
                           result["failed"], result["limit_logged"], result["served"]))
            roomy = not capped or result["address_space_mib"] < ADDRESS_SPACE_BOUND_KIB / 1024.0
            # The window answered after the refusal, and never left a probe without an answer (a
            # probe counts in the stretch its answer came in: a short stream may have none of its own).
            answered = set(worst) | set(result["starved"])
            answering = "after refusal" in answered and max(worst.values(), default=0.0) < PROBE_LIMIT_S
            good = (not result["killed"] and result["peak_mib"] < RSS_BOUND_KIB / 1024.0 and roomy and answering
                    and result["failed"] and result["limit_logged"] and result["served"] and result["running"])
            if not good:
                slow = "".join("\nthe program's log while the slowest probe %s waited %.3f s:\n%s"
                               % (stretch, took, log_while(result["log"], result["worst_at"][stretch], took))
                               for stretch, took in worst.items() if took >= PROBE_LIMIT_S)
                failures.append("%s: %s" % (title, {k: v for k, v in result.items() if k != "log"}) + slow + "\n"
                                + result["log"][-3000:])
        print("\n" + "\n".join(rows), flush=True)
        self.assertEqual(failures, [])


if __name__ == "__main__":
    unittest.main()

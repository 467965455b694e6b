"""Starts the built program in an isolated home and data folder and reads what it wrote."""

import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("LINKORA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(SOURCE_DIR / "tools" / "memberservice"))
sys.path.insert(0, str(SOURCE_DIR / "tools"))
from client import MemberService  # noqa: E402
from homekeeper import HomeKeeper  # noqa: E402
from parentbound import ending_with_parent  # noqa: E402
from timefactor import time_factor  # noqa: E402
from xdisplay import start_x_server  # noqa: E402, F401 (the walks start their display through here)
from xdesktop import search_windows  # noqa: E402

BIN_DIR = Path(os.environ.get("LINKORA_BIN_DIR", Path(__file__).resolve().parents[2] / "build" / "bin"))
PROGRAM = BIN_DIR / "linkora"
# The program commits every log line to disk: a home in memory, where the machine has one,
# keeps a walk from waiting on the disk line by line (the tests read the log, never the disk).
RUN_ROOT = "/dev/shm" if os.access("/dev/shm", os.W_OK | os.X_OK) else None
# A home left behind, by a failed test or by a process that never got to remove it (ended at its
# time limit), is moved beside the failed test programs' logs when the process ends:
# <build>/Testing/logs/<ctest's name for the test>-<pid>/.
KEPT_HOMES = HomeKeeper(BIN_DIR.parent / "Testing" / "logs" / ("%s-%d" % (os.environ.get("LINKORA_TEST_NAME", "walk"),
                                                                          os.getpid())))


class IsolatedHome:
    """A temporary HOME, XDG_DATA_HOME and XDG_CONFIG_HOME for one or more runs."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="linkora-run-", dir=RUN_ROOT))
        KEPT_HOMES.made(self.root)
        self.data_home = self.root / "data"
        self.data_folder = self.data_home / "Vorn" / "VornNet Linkora"
        # The program's "browser": it notes each argument it is given and, when that names a
        # file (a page that forwards to an address with a secret), a copy and the file's mode
        # as they were when it started.
        self.browser = self.root / "browser"
        self.browser.write_text('#!/bin/sh\n'
                                'n=$(( $(cat "$0.pages" 2>/dev/null | wc -l) + 1 ))\n'
                                'if [ -f "$1" ]; then stat -c %a "$1" > "$0.page$n.mode"; cp "$1" "$0.page$n"; fi\n'
                                'printf "%s\\n" "$1" >> "$0.pages"\n')
        self.browser.chmod(0o755)

    def browser_arguments(self):
        """What the browser was given, one start a line: an address, or a forwarding page."""
        pages = Path(str(self.browser) + ".pages")
        return pages.read_text().splitlines() if pages.exists() else []

    def forwarding_page(self, index):
        """The forwarding page the browser's start `index` (from 0) was given: its mode as
        octal text and the address it forwards to; None when that start was given an address."""
        copy = Path("%s.page%d" % (self.browser, index + 1))
        if not copy.exists():
            return None
        found = re.search(r'http-equiv="refresh" content="0;url=([^"]*)"', copy.read_text())
        address = html.unescape(found.group(1)) if found else ""
        return Path(str(copy) + ".mode").read_text().strip(), address

    def opened_pages(self):
        """The addresses the browser was asked to open, a forwarding page's address in its place."""
        pages = []
        for index, argument in enumerate(self.browser_arguments()):
            forwarded = self.forwarding_page(index)
            pages.append(forwarded[1] if forwarded else argument)
        return pages

    @property
    def layout_report(self):
        """Where the program writes its shown layout when asked (Walk.layout)."""
        return self.root / "layout.json"

    def env(self, **extra):
        env = dict(os.environ)
        env.update(HOME=str(self.root), XDG_DATA_HOME=str(self.data_home),
                   XDG_CONFIG_HOME=str(self.root / "config"), LINKORA_BROWSER=str(self.browser),
                   LINKORA_LAYOUT_REPORT=str(self.layout_report))
        env.update(extra)
        return env

    def start(self, *args, stderr=subprocess.DEVNULL, launcher=(), **extra_env):
        """`stderr`: where the program's error output goes (a file open for writing). `launcher`:
        a command that runs the program in its own place (one that executes it, such as
        `prlimit --as=N --`), so that the process is still the program's."""
        return subprocess.Popen(ending_with_parent([*launcher, str(PROGRAM), *args]), env=self.env(**extra_env),
                                stdout=subprocess.DEVNULL, stderr=stderr)

    def log_text(self):
        path = self.data_folder / "linkora.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def wait_for_log(self, text, timeout=20.0):
        deadline = deadline_after(timeout)
        while time.monotonic() < deadline:
            if text in self.log_text():
                return True
            time.sleep(0.05)
        return False

    def cleanup(self, keep=False):
        """Removes the home; `keep` leaves it to be moved where the failed tests' logs go."""
        if keep:
            print("The home of the failed test is kept: %s" % (KEPT_HOMES.destination / self.root.name),
                  file=sys.stderr, flush=True)
            return
        shutil.rmtree(self.root, ignore_errors=True)
        KEPT_HOMES.removed(self.root)


# Deadlines only bound how long a failing walk waits: a machine busy with other work stretches
# them all (timefactor.py has the rule, which ctest's limits follow too).
TIME_FACTOR = time_factor()


def failed_so_far(test):
    """Whether the running test or one of its subtests failed so far: asked from its cleanups,
    where unittest's own flag reads "passed" (it starts afresh for each cleanup), so by what
    unittest recorded as failed for it."""
    result = getattr(getattr(test, "_outcome", None), "result", None)
    if result is None:
        return False
    return any(case is test or getattr(case, "test_case", None) is test
               for case, _ in list(result.failures) + list(result.errors))


def isolated_home(test):
    """A home of its own for one test, removed after it (kept when the test failed)."""
    home = IsolatedHome()
    test.addCleanup(lambda: home.cleanup(keep=failed_so_far(test)))
    return home


def assert_orderly_end(test, log):
    """The program's log `log` ends on its orderly shutdown (its tail is the failure's message)."""
    test.assertTrue(log.rstrip().endswith("shutdown complete"), log[-2000:])


def deadline_after(timeout):
    """The monotonic time a wait of `timeout` seconds gives up at."""
    return time.monotonic() + timeout * TIME_FACTOR


def wait(condition, timeout):
    """True once the condition holds, looking again every tenth of a second; False when the
    time ran out first."""
    deadline = deadline_after(timeout)
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def run_side_by_side(run, cases, parallel):
    """{case: run(*case) or the exception it raised} for every case (a tuple of arguments), at
    most `parallel` at a time: one broken case must not hide the others."""
    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(parallel) as pool:
        futures = {case: pool.submit(run, *case) for case in cases}
        results = {}
        for case, future in futures.items():
            try:
                results[case] = future.result()
            except Exception as e:
                results[case] = e
    return results


def stop(process, timeout=10):
    """Asks the program to quit (SIGTERM) and waits; kills it only when it does not end."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return process.returncode


SCENARIOS = SOURCE_DIR / "plugins" / "scenarios"


def plug_in(home, scenario, name=None, attributes=None, serial_number=None):
    """Plugs a simulated device in: its scenario file appears in the simulator folder.
    `attributes` replace some of the scenario's starting attributes: the same device in
    another state (give it a name of its own); `serial_number` makes it another device of
    the same kind, whose records the program has not seen."""
    folder = home.data_folder / "simulator"
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / ((name or scenario) + ".json")
    temporary = folder / ("." + target.name + ".part")
    if attributes or serial_number:
        document = json.loads((SCENARIOS / (scenario + ".json")).read_text())
        document["attributes"].update(attributes or {})
        if serial_number:
            document["serialNumber"] = serial_number
        temporary.write_text(json.dumps(document))
    else:
        shutil.copyfile(SCENARIOS / (scenario + ".json"), temporary)
    os.replace(temporary, target)  # never a half-written file


def unplug(home, name):
    (home.data_folder / "simulator" / (name + ".json")).unlink()


def memory_kib(pid, fields=("VmRSS", "VmHWM")):
    """A process's memory figures from /proc/<pid>/status, in KiB: by default its resident
    memory now and at its highest (VmRSS, VmHWM); VmSize and VmPeak are its address space."""
    status = Path("/proc/%d/status" % pid).read_text()
    values = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
    return tuple(int(values[name].split()[0]) for name in fields)


def log_lines(home, text):
    return [line for line in home.log_text().splitlines() if text in line]


def start_member_service(home, *options):
    """The local member web service, writing its catalogue "local.json" into the home's data folder.
    It knows the scenario bands as imprinted, as the demo's service does."""
    return MemberService.start(state_dir=str(home.root / "memberservice"), data_home=str(home.data_home),
                               args=("--known-bands", str(SOURCE_DIR / "plugins" / "scenarios")) + tuple(options))


def start_with_member_service(test):
    """Starts the program in a home of its own against the local member web service (it stays
    running when a device goes) and waits until it waits for a device; everything is stopped
    and removed after the test. Returns the home and the process."""
    home = isolated_home(test)
    service = start_member_service(home)
    test.addCleanup(service.stop)
    process = home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0")
    test.addCleanup(stop, process)
    test.assertTrue(home.wait_for_log("waiting for device"), home.log_text()[-2000:])
    return home, process


WINDOW_TITLE = "^VornNet Linkora$"


def answer_alert(test, process, home, text_key, button_key):
    """Checks that the program holds on an alert box with the given keys, then answers it
    with the return key (its rightmost button) and returns the program's exit code."""
    test.assertTrue(home.wait_for_log("alert shown: " + text_key), home.log_text()[-2000:])
    shown = log_lines(home, "alert shown: " + text_key)
    test.assertEqual(len(shown), 1, shown)
    test.assertRegex(shown[0], r"alert shown: %s buttons %s$" % (re.escape(text_key), re.escape(button_key)))
    # The box is modal: the program waits for the user instead of going on or ending.
    quiet_stretch(1.0)
    test.assertIsNone(process.poll(), "the program did not wait for its alert box")
    test.assertFalse(log_lines(home, "alert closed: "))

    test.assertTrue(wait(lambda: search_windows(os.environ["DISPLAY"], "--onlyvisible", "--name", WINDOW_TITLE), 20),
                    "no visible window")
    # The key goes to the window with the keyboard focus; a box that is mapped may take a
    # moment to get it, so the key is sent again until the program ends.
    deadline = deadline_after(10)
    while process.poll() is None and time.monotonic() < deadline:
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            process.wait(1.0)
        except subprocess.TimeoutExpired:
            pass
    code = process.wait(10 * TIME_FACTOR)
    closed = log_lines(home, "alert closed: ")
    test.assertEqual(len(closed), 1, closed)
    test.assertTrue(closed[0].endswith("alert closed: %s result 2" % text_key), closed)  # the rightmost button
    return code


# --- more of a run's reading and starting (shared by the walks) ---------------------------------

def device_record(home, scenario):
    """What the program wrote to a simulated device, with the values the device holds now: the
    simulator's record beside the scenario ({} before the first write)."""
    path = home.data_folder / "simulator" / "written" / (scenario + ".json")
    try:
        return json.loads(path.read_text())
    except (OSError, ValueError):
        return {}  # none yet, or caught while the simulator replaces it


def device_holds(home, scenario, key):
    """The value a simulated device holds under `key` (its text for a typed one) once the program
    wrote it; None before."""
    value = device_record(home, scenario).get(key)
    return value.get("text") if isinstance(value, dict) else value


def start_waiting(test, home, *args, **extra_env):
    """Starts the program in `home` with a plain log and `args` and waits until it waits for a
    device (a line logged after this start); the program is stopped after the test."""
    mark = len(home.log_text())

    def since_start():
        text = home.log_text()
        return text[mark:] if len(text) >= mark else text  # a log begun anew
    process = home.start("--disable-log-file-encryption=1", *args, **extra_env)
    test.addCleanup(stop, process)
    if not wait(lambda: "waiting for device" in since_start(), 20):
        test.fail("the program never waited for a device:\n" + home.log_text()[-2000:])
    return process


def exit_code(process, timeout):
    """The program's exit code once it ended by itself, waiting `timeout` seconds (scaled)."""
    return process.wait(timeout * TIME_FACTOR)


def quiet_stretch(seconds):
    """A deliberate stretch in which something must NOT happen (the caller looks afterwards):
    no wait for an event. It stretches like the deadlines, so that a busy machine's late
    reaction still falls inside it."""
    time.sleep(seconds * TIME_FACTOR)

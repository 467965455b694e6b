"""What the benchmark scripts share: a program's environment in a home of its own, waiting
for a line in its log, and ending it."""

import os
import signal
import subprocess
import time


def isolated_env(display, home, **extra):
    """The environment of a program run on `display` with `home` as its home and data folders;
    the browser it would open is /bin/true. `extra` adds variables."""
    env = dict(os.environ, DISPLAY=display, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
               XDG_CONFIG_HOME=str(home / "config"), LINKORA_BROWSER="/bin/true", **extra)
    env.pop("XAUTHORITY", None)
    return env


def wait_for(path, text, timeout, poll=0.01):
    """True once the file holds `text`; false after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists() and text in path.read_text(errors="replace"):
            return True
        time.sleep(poll)
    return False


def end(process, timeout=10):
    """Ends a program that still runs: SIGTERM, then SIGKILL after `timeout` seconds."""
    if process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()

"""Child processes that end with the process that started them: a walk or tool killed from
outside (a test run's time-out) must not leave its X server, tray, service or program running.
The kernel sends the child SIGTERM once the thread that started it ends, so start children from
a thread that outlives them (the main thread, or a worker that waits for its walk to close)."""

import ctypes
import signal

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def end_with_parent():
    """A preexec_fn for subprocess.Popen: the child gets SIGTERM when its starter ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)

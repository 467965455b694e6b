"""A private X server for a program run: Xvfb picks a free display itself (-displayfd), so
servers started side by side never race for one number as `xvfb-run -a` can. A compositing
manager can be started on it too, for what only shows where windows are blended (soft
shadows, rounded corners left transparent)."""

import os
import subprocess
import tempfile
import time

from parentbound import ending_with_parent
from xdesktop import selection_owner

# Debian's small compositing manager (tools/install-deps.sh), in its plain mode: it blends the
# windows' transparent pixels and casts no shadows of its own, so the only shadows on the
# screen are the program's.
COMPOSITOR = ["xcompmgr", "-n"]


def start_x_server():
    """Starts Xvfb; returns (process, ":<number>"). Raises RuntimeError when it does not start.
    Its keys never repeat (-r): a key whose release a busy machine delivers late would type
    its character again and again (a goal of 160 typed as 16666). It never resets (-noreset):
    an X server that resets when its last client leaves drops a client still connecting at
    that moment, so a look at the display (a selection owner, a window list) taken while the
    compositor or the program connected cut that one off ("Can't open display")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(ending_with_parent(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-r", "-noreset",
                                                  "-screen", "0", "1024x768x24"]),
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def start_compositor(display, timeout=20.0):
    """Starts the compositing manager on `display` and waits until it owns the screen's
    compositing selection, which is when a program that connects sees windows blended.
    Returns the process; raises RuntimeError when it ends or never takes the selection."""
    # Its words go to a file: it reports every error the server sends it (a window gone before it
    # looked), and a pipe nobody reads would fill and stop it.
    said = tempfile.TemporaryFile()
    compositor = subprocess.Popen(ending_with_parent(COMPOSITOR), env=dict(os.environ, DISPLAY=display),
                                  stdout=subprocess.DEVNULL, stderr=said)
    deadline = time.monotonic() + timeout
    while selection_owner(display, "_NET_WM_CM_S0") is None:
        if compositor.poll() is not None:
            said.seek(0)
            raise RuntimeError("the compositor ended at start: " + said.read().decode(errors="replace"))
        if time.monotonic() > deadline:
            compositor.kill()
            compositor.wait()
            raise RuntimeError("the compositor never took the screen's compositing selection")
        time.sleep(0.05)
    return compositor

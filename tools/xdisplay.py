"""A private X server for a program run: Xvfb picks a free display itself (-displayfd), so
servers started side by side never race for one number as `xvfb-run -a` can."""

import os
import subprocess

from parentbound import ending_with_parent


def start_x_server():
    """Starts Xvfb; returns (process, ":<number>"). Raises RuntimeError when it does not start.
    Its keys never repeat (-r): a key whose release a busy machine delivers late would type
    its character again and again (a goal of 160 typed as 16666)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(ending_with_parent(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-r",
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

#!/usr/bin/env python3
"""Runs a command on a private X server and answers its exit status:

    tools/with-xdisplay.py <command> [arguments...]

The server picks a free display itself (xdisplay.start_x_server), so test programs started
side by side never race for one display number as `xvfb-run -a` can."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdisplay import start_x_server  # noqa: E402


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    try:
        server, display = start_x_server()
    except RuntimeError as failure:
        sys.exit(str(failure))
    env = dict(os.environ, DISPLAY=display)
    env.pop("XAUTHORITY", None)
    try:
        return subprocess.call(sys.argv[1:], env=env)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())

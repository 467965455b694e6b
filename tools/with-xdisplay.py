#!/usr/bin/env python3
"""Runs a command on a private X server and answers its exit status:

    tools/with-xdisplay.py [--compositor] <command> [arguments...]

The server picks a free display itself (xdisplay.start_x_server), so test programs started
side by side never race for one display number as `xvfb-run -a` can. With --compositor a
compositing manager draws the display (xdisplay.start_compositor) before the command starts."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdisplay import start_compositor, start_x_server  # noqa: E402


def main():
    command = sys.argv[1:]
    composited = command[:1] == ["--compositor"]
    if composited:
        command = command[1:]
    if not command:
        sys.exit(__doc__)
    try:
        server, display = start_x_server()
    except RuntimeError as failure:
        sys.exit(str(failure))
    compositor = None
    try:
        if composited:
            compositor = start_compositor(display)
        env = dict(os.environ, DISPLAY=display)
        env.pop("XAUTHORITY", None)
        return subprocess.call(command, env=env)
    except RuntimeError as failure:
        sys.exit(str(failure))
    finally:
        if compositor is not None:
            compositor.terminate()
            compositor.wait()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())

"""Child processes that end with the process that started them: a walk or tool killed from
outside (a test run's time-out) must not leave its X server, tray, service or program running.
The command is started through util-linux's setpriv, which asks the kernel to send it SIGTERM
once the thread that started it ends, and then executes it in its place (same process). So
start children from a thread that outlives them (the main thread, or a worker that waits for
its walk to close). No code runs between fork and exec, which is not safe with threads."""


def ending_with_parent(command):
    """The command (a list) started so that it gets SIGTERM when its starter ends."""
    return ["setpriv", "--pdeathsig", "TERM", "--", *command]

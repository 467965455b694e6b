"""Keeps the homes a test process leaves behind, where the failed test programs keep their logs.

A test process starts one keeper (HomeKeeper.watch) outside its own process tree: ctest ends a test
that reaches its time limit by killing the test's whole tree at once (SIGKILL, no cleanup runs), and
a keeper started as a plain child would die with it. The keeper holds the reading end of a pipe
whose writing end only the test process holds; the test names on it each home it makes ("+path")
and each it removes ("-path"). The pipe closes however the process ends: the keeper then moves every
home still there (its program's log among its files) into `<build>/Testing/logs/<test>-<pid>/`."""

import os
import shutil
import stat
import subprocess
import sys
import threading
from pathlib import Path


def copy_regular(source, target):
    """Copies a regular file; leaves out the rest (the layout report's request pipe, which would
    block a copy that opened it, and sockets)."""
    if stat.S_ISREG(os.lstat(source).st_mode):
        shutil.copy2(source, target)


def move_home(source, target):
    """Moves a home folder, into another file system too (the homes live in memory)."""
    try:
        os.rename(source, target)
        return
    except OSError:
        pass
    try:
        shutil.copytree(source, target, symlinks=True, copy_function=copy_regular, dirs_exist_ok=True)
    except shutil.Error:
        pass  # a file that vanished or could not be read: keep the rest
    shutil.rmtree(source, ignore_errors=True)


def keep_left_homes(lines, destination):
    """Reads the test's notes (lines "+path" and "-path") to their end and moves each home made
    and not removed, that still exists, into `destination`. Returns the kept folders."""
    homes = []
    for line in lines:
        mark, path = line[:1], line[1:].rstrip("\n")
        if mark == "+":
            homes.append(path)
        elif mark == "-" and path in homes:
            homes.remove(path)
    kept = []
    for home in homes:
        source = Path(home)
        if not source.is_dir():
            continue
        destination.mkdir(parents=True, exist_ok=True)
        target = destination / source.name
        move_home(source, target)
        kept.append(target)
    return kept


class HomeKeeper:
    """The test process's side: started on the first home, told of each home made and removed."""

    def __init__(self, destination):
        self.destination = Path(destination)
        self.pipe = None
        self.lock = threading.Lock()  # homes are made side by side, from worker threads too

    def start(self):
        reading, self.pipe = os.pipe()
        try:
            # setsid -f: the keeper runs in a process of its own that the test process is not the
            # parent of (its starter ends at once), in a session of its own (a terminal's Ctrl-C
            # spares it). Its output goes nowhere: an output it held open would keep ctest waiting.
            subprocess.run(["setsid", "-f", sys.executable, os.path.abspath(__file__), str(self.destination)],
                           stdin=reading, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        finally:
            os.close(reading)

    def note(self, line):
        try:
            with self.lock:
                if self.pipe is None:
                    self.start()
                os.write(self.pipe, (line + "\n").encode())
        except (OSError, subprocess.CalledProcessError):
            pass  # no keeper: a home left behind stays where it is

    def made(self, home):
        self.note("+%s" % home)

    def removed(self, home):
        self.note("-%s" % home)


if __name__ == "__main__":
    keep_left_homes(sys.stdin, Path(sys.argv[1]))

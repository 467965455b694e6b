"""The data folder on a file system with no room left and the GPS watch plugged in: the upload
still goes up and the window says so, the user is told once in a box that the program's records
could not be saved and why, the log names every write that failed, and no file of the folder is
left cut short.

The folder is a small tmpfs of its own, filled to the last block once the program waits for a
device. Two things the test itself needs are bound in from a roomy file system: the simulator's
folder (the test plugs the watch in by writing a file there) and the log (the test reads what the
program did from it). Mounting needs root; elsewhere the test is skipped.

With LINKORA_PICTURES_DIR=<folder> (tools/pictures.sh) the box is saved there as it shows.
"""

import errno
import os
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

from programrun import plug_in, stop
from windowwalk import Walk

WATCH = "kestrow-runs"
BOX_SHOWN = "alert shown: AlertBox::records-not-saved,disk-full %s"
STORE_REFUSED = "linkora.dat could not be written (no space left (ENOSPC)); it keeps its earlier contents"
RECORD_KEPT_IN_MEMORY = "sent is kept only until the program ends"
REFUSED = " could not be written ("
FULL_DISK_REASON = REFUSED + "no space left (ENOSPC))"


def mount(*args):
    return subprocess.run(["mount", *args], capture_output=True, text=True)


def fill(folder):
    """Writes a file into `folder` until its file system takes no more."""
    block = b"\0" * 4096
    with open(folder / "filler", "wb", buffering=0) as filler:
        while True:
            try:
                filler.write(block)
            except OSError as failure:
                if failure.errno != errno.ENOSPC:
                    raise
                break


class FullDiskTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a file system of its own needs root")
        # The English texts: the window's status is read from the log.
        self.walk = Walk.for_test(self, with_tray=False, start_now=False, environment={"LC_ALL": "C.UTF-8"},
                                  pictures=os.environ.get("LINKORA_PICTURES_DIR"))
        self.home = self.walk.home
        self.folder = self.home.data_folder
        self.folder.mkdir(parents=True, mode=0o700, exist_ok=True)
        # What the walk put in the folder already (the local service's catalogue) goes along.
        stash = self.home.root / "before-mount"
        shutil.copytree(self.folder, stash)
        mounted = mount("-t", "tmpfs", "-o", "size=2m,mode=0700", "tmpfs", str(self.folder))
        if mounted.returncode != 0:
            self.skipTest("no tmpfs could be mounted: " + mounted.stderr.strip())
        self.mounts = [self.folder]
        shutil.copytree(stash, self.folder, dirs_exist_ok=True)
        # Cleanups run last first: the program stops and every mount goes before the walk
        # closes and removes the home (kept, with the log, when the test failed).
        self.addCleanup(self.unmount_all)
        roomy = self.home.root / "roomy"
        (roomy / "simulator").mkdir(parents=True)
        (roomy / "linkora.log").touch(mode=0o600)
        for name in ("simulator", "linkora.log"):
            inside = self.folder / name
            inside.mkdir() if name == "simulator" else inside.touch(mode=0o600)
            bound = mount("--bind", str(roomy / name), str(inside))
            self.assertEqual(bound.returncode, 0, bound.stderr)
            self.mounts.insert(0, inside)

    def unmount_all(self):
        if getattr(self.walk, "process", None) is not None:
            stop(self.walk.process)
        for point in self.mounts:
            subprocess.run(["umount", "--lazy", str(point)], capture_output=True)

    def test_a_full_disk_is_told_once_and_the_upload_is_still_done(self):
        self.walk.start_program("--disable-firmware-update=1", timeout=60)
        self.walk.wait_for_main_window()
        fill(self.folder)
        self.assertLess(os.statvfs(self.folder).f_bavail, 1, "the data folder's file system still had room")
        mark = self.walk.log_mark()

        plug_in(self.home, WATCH)
        self.walk.wait_for_log(BOX_SHOWN, mark, timeout=90)
        box = self.walk.wait_until(self.walk.boxes, "the records box was logged but never showed", timeout=30)[0]
        self.walk.settled_picture("records-not-saved-box", box)
        self.walk.close_box(box)
        self.walk.wait_for_log("Back from processNewDevice()", mark, timeout=120)
        self.walk.wait_for_log("ready status: ", mark, timeout=30)

        log = self.home.log_text()[mark:]
        # The upload went up and the window says so; nothing about erasing changed.
        self.assertIn("ready status: Workouts uploaded.", log)
        # Every accepted run the store could not keep has its own line, with the reason.
        # (Each accepted run's record that the store could not keep is also said by the upload;
        # the device's own records may fail to save beside them.)
        kept = log.count(RECORD_KEPT_IN_MEMORY)
        refused = log.count(STORE_REFUSED)
        self.assertGreater(kept, 0, log[-4000:])
        self.assertGreaterEqual(refused, kept, "a failed save of the store without its log line")
        # Every refused write, of the store or of another file, says the full disk as its reason.
        refusals = [line for line in log.splitlines() if REFUSED in line]
        self.assertEqual([line for line in refusals if FULL_DISK_REASON not in line], [], "a refusal with another reason")
        # Told once, however many writes failed.
        self.assertEqual(self.home.log_text().count(BOX_SHOWN), 1)
        self.walk.wait_until(lambda: not self.walk.boxes(), "a box stayed after OK", timeout=10)

        # Nothing that was saved is cut short, and no temporary is left behind.
        store = self.folder / "linkora.dat"
        if store.exists():
            ElementTree.parse(store)
        self.assertEqual([name for name in os.listdir(self.folder) if ".tmp-" in name], [])


if __name__ == "__main__":
    unittest.main()

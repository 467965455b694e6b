"""The tray icon docks over a display connection of its own. A client that kills the icon's
window (`xkill -id`) ends that connection alone: the program lives on, its window answers, and
the icon docks again on a new connection. Any client may send the tray hosts' announcements to
the root window, as many as it likes: a flood of them costs no more docks than a host that
really took the tray, and the window answers all along."""

import subprocess
import threading
import unittest

from programrun import log_lines
from windowwalk import Walk
from xdesktop import announce_tray_host

LOST = "the tray icon lost its own display connection: it docks again on a new one"
DOCKS = "the tray icon asks the tray host to dock it"
SHUT_DOWN = "display connection lost: shutting down"
KILLS = 2
ANNOUNCEMENTS = 100000
# Sent in parts, with the window asked to answer between them.
PARTS = 10


class TrayConnectionTest(unittest.TestCase):
    def start(self):
        self.walk = Walk.for_test(self, with_service=False)
        self.walk.wait_for_main_window()
        self.walk.wait_for_docked_icon()
        return self.walk

    def assert_lives(self, what):
        walk = self.walk
        walk.program_caught_up()
        self.assertIsNone(walk.process.poll(), "the program ended (%s) after %s:\n%s"
                          % (walk.process.returncode, what, walk.home.log_text()[-2500:]))
        self.assertIsNotNone(walk.main_window(), "the main window went after " + what)
        self.assertEqual(log_lines(walk.home, SHUT_DOWN), [])

    def test_a_killed_icon_window_ends_only_the_icons_connection(self):
        walk = self.start()
        # The icon back on its new connection is killed in turn.
        for kill in range(1, KILLS + 1):
            icon = walk.tray_icon()
            subprocess.run(["xkill", "-id", str(icon)], env=walk.env(), check=True, capture_output=True, timeout=30)
            walk.wait_until(lambda: len(log_lines(walk.home, LOST)) >= kill,
                            "kill %d: the program never told that the icon lost its connection" % kill)
            # The server took the killed window down before the program heard of it: an icon in
            # the host now is the new one (a new connection may well get the old one's ids).
            walk.wait_until(walk.tray_icon, "kill %d: the icon never came back" % kill)
            walk.wait_for_docked_icon()
            self.assert_lives("xkill %d of its icon's window" % kill)
            self.assertEqual(len(log_lines(walk.home, LOST)), kill, walk.home.log_text()[-2500:])

    def test_a_flood_of_tray_announcements_costs_no_dock_and_the_window_answers(self):
        walk = self.start()
        icon = walk.tray_icon()
        self.assertEqual(len(log_lines(walk.home, DOCKS)), 1, walk.home.log_text()[-2500:])
        # An owner that holds no tray: the host that really owns it stays the one.
        sent = threading.Thread(target=lambda: [announce_tray_host(walk.display, 0, ANNOUNCEMENTS // PARTS)
                                                for _ in range(PARTS)])
        sent.start()
        try:
            while sent.is_alive():
                walk.program_caught_up()
        finally:
            sent.join()
        self.assert_lives("%d announcements" % ANNOUNCEMENTS)
        self.assertEqual(len(log_lines(walk.home, DOCKS)), 1, walk.home.log_text()[-2500:])
        self.assertEqual(walk.tray_icon(), icon, "the icon left its host")


if __name__ == "__main__":
    unittest.main()

"""The program on sway with waybar, headless, under XWayland, as on a tiling Wayland desktop
whose bar shows only icons published on the session bus. sway refuses to run as root: the
session runs as an unprivileged user in private mount and network namespaces, and a driver
inside it (sway_session.py) reports what the desktop shows, and this test judges the report
and the bar's picture."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from desktops import middle_of, red_patch  # noqa: E402
from ppmpicture import ppm_pixels  # noqa: E402
from programrun import BIN_DIR, ending_with_parent  # noqa: E402
from windowwalk import MAIN_WINDOW_WIDTH  # noqa: E402

USER = "nobody"
PICTURES = os.environ.get("LINKORA_WALK_PICTURES")
# The tray menu's labels in their order and whether each is enabled with no device taken up.
MENU = [("About VornNet Linkora...", True), ("Settings...", False), ("Report a Problem...", True),
        ("Restore Device...", True), ("Quit VornNet Linkora", True)]


class SwayWalk(unittest.TestCase):
    def setUp(self):
        missing = [p for p in ("sway", "waybar", "grim", "Xwayland", "unshare", "setpriv", "dbus-run-session")
                   if shutil.which(p) is None]
        if missing:
            self.fail("not installed (tools/install-deps.sh installs them): " + ", ".join(missing))
        # Not under /tmp, which the session's namespace has a fresh one of.
        self.out = Path(tempfile.mkdtemp(prefix="sway-walk-", dir=BIN_DIR.parent))
        self.addCleanup(shutil.rmtree, self.out, True)
        os.chmod(self.out, 0o777)

    def start_session(self):
        config = self.out / "sway.conf"
        config.write_text("xwayland enable\noutput HEADLESS-1 resolution 1280x800\n"
                          "bar {\n    swaybar_command waybar\n}\n"
                          "exec /usr/bin/python3 %s %s %s\n"
                          % (Path(__file__).with_name("sway_session.py"), self.out, BIN_DIR / "linkora"))
        inside = ("mount -t tmpfs tmpfs /tmp && mkdir -m 700 /tmp/run /tmp/home && chown {user} /tmp/run /tmp/home && "
                  "exec setpriv --reuid={user} --regid=nogroup --init-groups env -i HOME=/tmp/home "
                  "XDG_RUNTIME_DIR=/tmp/run PATH=/usr/bin:/bin LANG=C.UTF-8 WLR_BACKENDS=headless "
                  "WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 "
                  "dbus-run-session -- sway -c {config}").format(user=USER, config=config)
        log = open(self.out / "sway-output.txt", "w")
        session = subprocess.Popen(ending_with_parent(["unshare", "-m", "-n", "--fork", "sh", "-c", inside]),
                                   stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.addCleanup(lambda: session.poll() is None and (session.kill(), session.wait()))
        return session

    def wait_for(self, name, session, timeout=180):
        path = self.out / name
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not path.exists():
            if session.poll() is not None:
                break
            time.sleep(0.2)
        # grim writes the picture in one go, but give it its moment
        time.sleep(0.3)
        self.assertTrue(path.exists(), "the sway session never wrote %s: %s" % (name, self.session_output()))
        return path

    def session_output(self):
        return "\n".join(p.read_text(errors="replace")[-1500:] for p in sorted(self.out.glob("*.txt")))

    def test_the_window_floats_at_its_size_and_the_bar_shows_the_icon_whose_menu_and_click_work(self):
        session = self.start_session()
        icon_picture = ppm_pixels(self.wait_for("icon.ppm", session).read_bytes())
        # The bar runs along the top, 30 pixels high.
        mark = red_patch(icon_picture, range(0, 30))
        self.assertIsNotNone(mark, "waybar shows no icon of the program")
        x, y = middle_of(mark)
        (self.out / "icon-at.part").write_text(json.dumps({"x": x, "y": y}))
        os.rename(self.out / "icon-at.part", self.out / "icon-at.json")
        self.assertEqual(session.wait(300), 0, self.session_output())
        report = json.loads((self.out / "report.json").read_text())
        if PICTURES:
            Path(PICTURES).mkdir(parents=True, exist_ok=True)
            for picture in self.out.glob("*.png"):
                shutil.copy(picture, Path(PICTURES) / ("sway-" + picture.name))

        self.assertIsNotNone(report["item"], "the watcher lists no item of the program")
        self.assertIn("VornNet Linkora", report["tooltip"] or "")
        main = [w for w in report["windows"] if w["geometry"] and w["geometry"]["width"] == MAIN_WINDOW_WIDTH]
        self.assertTrue(main and main[0]["floating"], "sway tiles the window instead of floating it at its size: %s"
                        % report["windows"])
        items = re.findall(r"<\(\d+, \{([^}]*)\}", report["layout"] or "")
        read = [(re.search(r"'label': <'([^']*)'>", item).group(1), "'enabled': <false>" not in item) for item in items]
        self.assertEqual(read, MENU, report["layout"])

        steps, menus = report["steps"], report["menus"]
        self.assertIn("tray icon pressed (bring back)", steps["click"], "the icon's click did not reach the program")
        self.assertNotIn(report["focused_before_menu"], (None, "VornNet Linkora"), "the other program had no focus")
        for name, how in (("menu-other-focused", "with another program focused"), ("menu", "")):
            with self.subTest(menu=name):
                self.assertIsNotNone(menus[name]["bounds"], "the bar showed no menu %s" % how)
                self.assertTrue(menus[name]["still"], "the bar's menu %s closed within 1.5 s: %s" % (how, menus[name]))
        self.assertNotIn("menu item", steps["dismissed"], "a click beside the menu chose an item")
        self.assertIn("about", steps, "no line of text found in the bar's menu to click")
        self.assertIn("menu item 1 chosen", steps["about"], "About, clicked in the bar's menu, did nothing")
        self.assertIn("version box shown", steps["about"])

if __name__ == "__main__":
    unittest.main()

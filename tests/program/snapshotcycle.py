"""The program's snapshot cycle walked from end to end: started with its snapshot switches, it
shows every alert and update prompt one after the other (each saved as a picture before it
shows), then, a Page Down at a time, every status message. Used by the snapshot picture tool
and by the walk that reads every alert and status for cut texts."""

import subprocess

from programrun import plug_in, wait

# The program's switches that make it show (and save) every alert and status in turn.
SNAPSHOT_ARGUMENTS = ("--create-ui-snapshots=1", "--cycleThroughAlertBoxesOnStartup=1",
                      "--cycleThroughStatusMessagesOnStartup=1")
# Every status step takes a slot (some take several); the cycle ends on its own after the last.
STATUS_SLOTS = 74
# The last box of the alert cycle: once its picture is there, the box showing is the last.
LAST_ALERT_PICTURE = "multiple-devices-alert-box.png"
STATUS_SHOWN = "showing '"


def answer(walk, box):
    """Answers an alert: its right button, else the keys a box may take; each only while the
    box is still open."""
    tries = [lambda: walk.click_box_control(box, "right"), lambda: walk.key_on(box, "Return"),
             lambda: walk.key_on(box, "Escape")]
    for attempt in tries:
        try:
            attempt()
        except (subprocess.CalledProcessError, AssertionError):
            pass  # the box went meanwhile
        if wait(lambda: box not in walk.boxes(), 3):
            return
    raise AssertionError("a box took neither its right button nor a key\n" + walk.home.log_text()[-2500:])


def walk_the_cycle(walk, scenario, look_at_alert=None, look_at_status=None):
    """Plugs in `scenario` into a program started with SNAPSHOT_ARGUMENTS and walks the whole
    cycle, calling look_at_alert(box) while each alert shows and look_at_status(step) once
    each status step shows. Returns (alerts, status steps) shown."""
    plug_in(walk.home, scenario)
    pngs = walk.home.data_folder / "pngs"
    # Each alert is answered with its right button (the tool throws the answer away). The box
    # that shows once the last one's picture is there is the last.
    walk.wait_for_log("setState DeviceReady", timeout=60)
    last = False
    while not last:
        box = walk.wait_until(walk.boxes, "the next alert of the cycle never showed", timeout=30)[0]
        last = (pngs / LAST_ALERT_PICTURE).exists()
        if look_at_alert is not None:
            try:
                look_at_alert(box)
            except (AssertionError, subprocess.CalledProcessError):
                # One alert closes by itself: the interrupted-update box goes as soon as its
                # device is there, a poll after it shows. A look that it outran is dropped; a
                # failure on a box still open stands.
                if box in walk.boxes():
                    raise
        answer(walk, box)
    alerts = len(list(pngs.glob("*.png")))
    # Page Down walks the status cycle, a step a key; each step's picture is saved as it is
    # logged, so a key more never loses one. The cycle starts once the last alert has gone:
    # until its first step shows, the key is given again. Once the slots are used up the keys
    # do nothing more: a key that shows no step ends the walk.
    main_window = walk.main_window()
    shown = lambda: walk.home.log_text().count(STATUS_SHOWN)  # noqa: E731
    walk.wait_until(lambda: walk.key_on(main_window, "Next") or wait(lambda: shown() > 0, 0.5),
                    "the status cycle never showed its first step", timeout=30)
    if look_at_status is not None:
        look_at_status(1)
    for _ in range(STATUS_SLOTS):
        steps = shown()
        walk.key_on(main_window, "Next")
        if not wait(lambda: shown() > steps, 3):
            break
        if look_at_status is not None:
            look_at_status(shown())
    return alerts, shown()

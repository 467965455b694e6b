#!/usr/bin/env python3
"""Regenerates the shipped scenario files (deterministic). Edit here, run, commit the JSON.

    python3 plugins/scenarios/generate_scenarios.py
"""
import base64
import json
import math
import os
import random
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DAY0 = 1717200000  # 2024-06-01 00:00:00 UTC


def minute_samples(days, seed):
    """Realistic-looking minute samples: quiet nights, a commute, office hours, an evening run."""
    rnd = random.Random(seed)
    steps, kinex = [], []
    for day in range(days):
        run_start = 18 * 60 + rnd.randint(0, 90) if day % 2 == 0 else None
        for minute in range(24 * 60):
            h = minute / 60.0
            if h < 6.5 or h >= 23:
                s = 0 if rnd.random() < 0.97 else rnd.randint(1, 12)
            elif h < 7.5:
                s = rnd.randint(10, 60)
            elif h < 8.5:
                s = rnd.randint(60, 115)  # commute
            elif h < 17:
                s = rnd.randint(0, 25) if rnd.random() < 0.7 else rnd.randint(30, 90)
            elif h < 18:
                s = rnd.randint(50, 110)
            else:
                s = rnd.randint(0, 40)
            if run_start is not None and run_start <= minute < run_start + 35:
                s = rnd.randint(150, 175)
            steps.append(s)
            kinex.append(int(round(s * 0.9 + (rnd.random() * 4 if s else 0))))
    return steps, kinex


def common_commands(extra=None):
    commands = {
        "time": {"action": "time"},
        "restoreDefaults": {"action": "restoreDefaults", "delayMs": 400},
        "upgrade": {
            "action": "upgrade", "async": True, "progressSteps": 10, "progressStepMs": 150,
            "versionByType": {"main": {"device.firmware.version": "F1.60"}},
        },
        "sync-finished": {"action": "syncFinished"},
    }
    commands.update(extra or {})
    return commands


def torvane_attributes(imprint=100):
    return {
        "device.firmware.version": "F1.52",
        "device.vn.firmware.version": "2.18",
        "device.bootloader.version": "B1.02",
        "device.bootloader.version-is-unknown": False,
        "device.hardwareRevision": {"uint": 3},
        "device.mfgDate": {"uint": 131925262},
        "device.flag.inbootblock": False,
        "device.attributes.valid": True,
        "device.status": {"uint": 0},
        "device.status.accel-present": True,
        "device.status.flash-present": True,
        "device.status.imprinted": True,
        "device.status.battery-temperature": False,
        "device.clock.time": {"uint": DAY0 + 3 * 86400 + 9 * 3600},
        "device.clock.gmtOffset": {"sint": 0},
        "device.clock.dstOffset": {"sint": 0},
        "device.clock.autoset": True,
        "device.clock.is24HourMode": False,
        "device.battery.chargeState": False,
        "device.battery.currentPercent": {"uint": 76},
        "device.battery.currentLevel": {"uint": 3},
        "device.band-name": "Alex's Torvane",
        "device.display.goal": {"uint": 4},
        "samples.storage.capacity": {"uint": 43200},
        "athlete.1.imprint-state": {"uint": imprint},
        "athlete.1.din": "4F2A9C1E-77D3-4B8A-9E61-0C5B2D7A1F30",
        "athlete.1.udi": "TVU-0007-3318-2204",
        "athlete.1.accessToken": "sim-access-token-torvane-0001",
        "athlete.1.refreshToken": "sim-refresh-token-torvane-0001",
        "athlete.1.upm-id": "upm-5521-0081",
        "athlete.1.firstName": "Alex",
        "athlete.1.screenName": "alexruns",
        "athlete.1.userName": "alex.martin",
        "athlete.1.gender": "F",
        "athlete.1.dob": "1986/04/12",
        "athlete.1.height": {"real": 170.0},
        "athlete.1.weight": {"real": 62.5},
        "athlete.1.goal.current": {"uint": 2500},
        "athlete.1.goal.future": {"uint": 2500},
        "athlete.1.kinex": {"uint": 1234},
        "athlete.1.lifetime-kinex": {"uint": 415230},
    }


WRISTBAND_FIRMWARE_KEYS = {"main": "device.firmware.version", "net": "device.vn.firmware.version"}


def wristband_upgrade(**knobs):
    """The wristband's install: the image header's version goes to the type's key; the band's
    attributes read valid again half a second after the install."""
    upgrade = {"action": "upgrade", "async": True, "progressSteps": 10, "progressStepMs": 150,
               "firmwareKeys": WRISTBAND_FIRMWARE_KEYS, "validAfterMs": 500}
    upgrade.update(knobs)
    return upgrade


def wristband_commands(upgrade=None):
    return common_commands({
        # The older scenarios also take images without a header (any bytes), as before.
        "upgrade": upgrade or wristband_upgrade(versionByType={
            "main": {"device.firmware.version": "F1.60"},
            "net": {"device.vn.firmware.version": "2.20"},
        }),
        "sample-query": {"action": "sampleQuery"},
        "readWorkouts": {"action": "readWorkouts", "delayMs": 200},
        "convertWorkouts": {"action": "convertWorkouts", "delayMs": 100},
        "eeprom-erase": {"action": "eepromErase", "eraseStepMs": 60},
        **band_service_commands(),
    })


# ------------------------------------------------------------------ wristband service commands
# The goal-animation pack the program carries: series 7, version 3 (tools/brick). A band that
# holds it reports this signature; one that holds version 2 gets the program's pack once.
GOAL_PACK_SERIES = 7


def pack_signature(series, version):
    return {"binary": base64.b64encode(bytes([1, series & 0xff, series >> 8, version & 0xff, version >> 8])
                                       + bytes(11)).decode()}


def band_service_commands():
    """The diagnostics, restore and goal-animation commands both band generations answer."""
    return {
        "restoreDefaults": {"action": "restoreDefaults", "progressSteps": 4, "progressStepMs": 100},
        "graphics-pack": {"action": "graphicsPack", "async": True, "progressSteps": 5, "progressStepMs": 40},
        "fault-log": {"effects": {"fault-log": {"binary": base64.b64encode(bytes([0x1f, 0x02, 0x00, 0x07, 0xa5, 0x00, 0x31]))
                                                .decode()}}},
        "status": {"effects": {"device.status": {"binary": base64.b64encode(bytes([0x01, 0x00, 0x10, 0x02])).decode()}}},
        "timestamp-device-init": {"effects": {"device.timestamp.device-init": {"uint": DAY0 - 40 * 86400}}},
        "timestamp-assessment-start": {"effects": {"device.timestamp.assessment-start": {"uint": DAY0 - 39 * 86400}}},
        "timestamp-kinex-reset": {"effects": {"device.timestamp.kinex-reset": {"uint": DAY0 + 3 * 86400}}},
        "timestamp-goal-reset": {"effects": {"device.timestamp.goal-reset": {"uint": DAY0 + 3 * 86400}}},
    }


def second_band_activity(day, lso):
    """One converted activity of the second band (a day's totals) and the token it ends at."""
    start = DAY0 + day * 86400
    return {"lso": lso, "document": {
        "type": "activity", "startTime": start * 1000, "lso": lso,
        "steps": 6000 + 700 * day, "calories": 1800 + 40 * day, "kinex": 2100 + 150 * day, "stars": day % 2}}


def second_band_session(day, lso, minutes):
    start = DAY0 + day * 86400 + 18 * 3600
    return {"lso": lso, "document": {"type": "session", "startTime": start * 1000, "durationMinutes": minutes,
                                     "kinex": minutes * 11}}


def second_band_sync(extra=None):
    """What the second band converts: three activities and two sessions, each past the band's
    last-sync token."""
    commands = {"convertWorkouts": {"action": "activityDocuments", "delayMs": 100}}
    commands.update(extra or {})
    return {
        "activities": [second_band_activity(0, 1440), second_band_activity(1, 2880), second_band_activity(2, 4320)],
        "sessions": [second_band_session(0, 1440, 35), second_band_session(2, 4320, 42)],
    }, commands


def charger_upgrade(**knobs):
    """The charger's install: main firmware, or both pucks at once; the pucks report their new
    version two seconds after the install."""
    upgrade = {"action": "upgrade", "async": True, "progressSteps": 8, "progressStepMs": 150,
               "firmwareKeys": {"main": "device.firmware.version",
                                "sensor": ["device.sensor.1.version", "device.sensor.2.version"]},
               "versionsEmptyMs": {"sensor": 2000}, "validAfterMs": 500}
    upgrade.update(knobs)
    return upgrade


def firmware_scenarios(second_generation):
    """Devices on the firmware versions that the member service's configuration document offers
    updates for. They take only images with a header (the service's), as a real device would."""
    first = torvane_attributes()
    first["device.firmware.version"] = "V1.158"
    write("torvane-fw-optional.json", {
        "description": "First-generation wristband on main firmware V1.158: the optional update to V1.170 is offered.",
        "product": "torvane", "family": "torvane", "serialNumber": "TV1A00413001",
        "readyAfterMs": 300, "attributes": first, "commands": wristband_commands(wristband_upgrade()),
    })

    second = dict(second_generation, **{"device.firmware.version": "V2.41"})
    cases = [
        ("torvanese-fw-mandatory.json", "TS2B00981301", "the mandatory update to V2.52 installs", {}),
        ("torvanese-fw-fails.json", "TS2B00981302", "every install fails after six of ten steps",
         {"fail": {"result": 9, "error.code": 9, "error.reason": "flash write verify failed", "afterSteps": 6}}),
        ("torvanese-fw-fails-once.json", "TS2B00981303", "the first install fails, the next one works",
         {"fail": {"result": 9, "error.code": 9, "error.reason": "flash write verify failed", "afterSteps": 6,
                   "attempts": 1}}),
        ("torvanese-fw-dropoff.json", "TS2B00981304", "the band drops off after four of ten install steps",
         {"dropAfterSteps": 4}),
        ("torvanese-fw-stall.json", "TS2B00981305", "the install stalls after three steps and never ends by itself",
         {"stall": 3}),
    ]
    for name, serial, what, knobs in cases:
        write(name, {
            "description": "Second-generation wristband on main firmware V2.41: " + what + ".",
            "product": "torvanese", "family": "torvane", "serialNumber": serial,
            "readyAfterMs": 300, "attributes": second, "commands": wristband_commands(wristband_upgrade(**knobs)),
        })

    write("zylbase-fw-sensor.json", {
        "description": "Sensor-puck charger whose two pucks run S3.01: the mandatory puck update to S3.04 installs; "
                       "the pucks' versions read empty for two seconds after it.",
        "product": "zylbase", "family": "zyl", "serialNumber": "ZB3D00017801",
        "readyAfterMs": 200,
        "attributes": {
            "device.firmware.version": "Z1.12", "device.bootloader.version": "B1.00",
            "device.hardwareRevision": {"uint": 2},
            "device.sensor-status": {"uint": 0x0303},
            "device.sensor.1.version": "S3.01", "device.sensor.2.version": "S3.01",
            "device.sensor.1.serialNumber": "ZP0001B1", "device.sensor.2.serialNumber": "ZP0001B2",
            "device.sensor-userid": "upm-5521-0081",
            "device.sensors-paired": {"uint": 2},
            "device.battery.chargeState": True,
            "device.attributes.valid": True,
            "device.clock.time": {"uint": DAY0 + 3 * 86400}, "device.clock.gmtOffset": {"sint": 0},
            "device.clock.dstOffset": {"sint": 0},
        },
        "commands": common_commands({"upgrade": charger_upgrade()}),
    })


def charger_pucks(present, batteries):
    """Attributes of a charger holding the pucks numbered in `present` (1, 2), each with its
    version, serial number, battery percent, "db" and "userid" bytes."""
    mask = 0
    attributes = {
        "device.firmware.version": "Z1.12", "device.bootloader.version": "B1.00",
        "device.hardwareRevision": {"uint": 2},
        "device.attributes.valid": True,
        "device.reset-state": {"uint": 0},
    }
    for puck in present:
        mask |= 1 << (puck - 1)
        prefix = "device.sensor.%d." % puck
        attributes[prefix + "version"] = "S3.04"
        attributes[prefix + "serialNumber"] = "ZP0002C%d" % puck
        attributes[prefix + "battery"] = {"uint": batteries[puck - 1]}
        attributes[prefix + "db"] = {"binary": base64.b64encode(bytes([puck, 0x10, 0x20, 0xFF])).decode()}
        attributes[prefix + "userid"] = {"binary": base64.b64encode(bytes([0x55, 0x21, puck])).decode()}
    attributes["device.sensor-status"] = {"uint": mask | mask << 8}
    return attributes


def charger_fault_logs():
    """A puck's fault log arrives 300 ms after the program asks for it by writing true to the
    puck's "fault-log" key; the charger answers for a bay whether a puck sits in it or not."""
    reactions = {}
    for puck in (1, 2):
        key = "device.sensor.%d.fault-log" % puck
        text = "puck %d fault log\nE17 stride sensor saturated\nE03 low battery during sync\n" % puck
        reactions[key] = {"events": [{"afterMs": 300, "event": "attributes", "set": {key: {"binaryText": text}}}]}
    return reactions


def charger_pairing():
    """The charger pairs its pucks once it is given their user id: "device.sensors-paired"
    reads true half a second after the program writes "device.sensor-userid"."""
    return {"device.sensor-userid": {"binary": True, "events": [
        {"afterMs": 500, "event": "attributes", "set": {"device.sensors-paired": True}}]}}


def charger_restore(settle_ms=1200, **knobs):
    """The charger's factory restore: "device.reset-state" reads 1 from the command on and
    returns to 0 after `settle_ms` (never, with None)."""
    restore = {"action": "restoreDefaults", "delayMs": 300, "async": True, "progressSteps": 3,
               "progressStepMs": 100, "effects": {"device.reset-state": {"uint": 1}}}
    if settle_ms is not None:
        restore["events"] = [{"afterMs": settle_ms, "event": "attributes", "set": {"device.reset-state": {"uint": 0}}}]
    restore.update(knobs)
    return restore


def charger_scenarios():
    """Chargers for the charger model: pucks, batteries, fault logs, docking and restores."""
    cases = [
        ("zylbase-one-puck.json", "ZB3D00017901", "one puck (bay 1, battery 64 %)", [1], {}, {}),
        ("zylbase-pucks.json", "ZB3D00017902", "two pucks (batteries 100 % and 87 %)", [1, 2], {}, {}),
        ("zylbase-restore-stuck.json", "ZB3D00017903",
         "two pucks; after a factory restore the reset state never returns to 0", [1, 2],
         {"restoreDefaults": charger_restore(None)}, {}),
        ("zylbase-restore-fails.json", "ZB3D00017904",
         "two pucks; the factory restore fails (result 9) once the reset state is back to 0", [1, 2],
         {"restoreDefaults": charger_restore(result=9, **{"error.code": 9, "error.reason": "restore failed"})}, {}),
        ("zylbase-puck-docks.json", "ZB3D00017905", "one puck; a second puck docks in bay 2 after 1.5 s", [1],
         {}, {"events": [{"afterMs": 1500, "event": "attributes",
                          "set": {"device.sensor-status": {"uint": 0x0303}, "device.sensor.2.version": "S3.04",
                                  "device.sensor.2.serialNumber": "ZP0002C2", "device.sensor.2.battery": {"uint": 40}}}]}),
        ("zylbase-puck-leaves.json", "ZB3D00017906", "two pucks; the second is taken out after 20 s", [1, 2],
         {}, {"events": [{"afterMs": 20000, "event": "attributes", "set": {"device.sensor-status": {"uint": 0x0101}}}]}),
    ]
    for name, serial, what, present, commands, extra in cases:
        scenario = {
            "description": "Sensor-puck charger with " + what + ".",
            "product": "zylbase", "family": "zyl", "serialNumber": serial,
            "readyAfterMs": 200,
            "attributes": charger_pucks(present, [64 if present == [1] else 100, 87]),
            "commands": common_commands(dict({"restoreDefaults": charger_restore(),
                                              "upgrade": charger_upgrade()}, **commands)),
            "writeReactions": dict(charger_fault_logs(), **charger_pairing()),
        }
        scenario.update(extra)
        write(name, scenario)


def second_band_scenarios(se, steps, kinex):
    """Second-band variants: damaged reads, an older goal-animation pack, a refused restore."""
    variants = [
        ("torvanese-crc-errors.json", "TS2B00981241", "whose read reports checksum errors",
         {}, {"readWorkouts": {"action": "readWorkouts", "delayMs": 200,
                               "effects": {"workout.crc-error-count": {"uint": 2}}}}),
        ("torvanese-old-pack.json", "TS2B00981242", "holding version 2 of the goal-animation pack",
         {"device.graphics.pack.signature": pack_signature(GOAL_PACK_SERIES, 2)}, {}),
        ("torvanese-restore-fails.json", "TS2B00981243", "that refuses its factory restore",
         {}, {"restoreDefaults": {"action": "none", "progressSteps": 2, "progressStepMs": 100,
                                  "result": 9, "error.code": 9, "error.reason": "flash erase failed"}}),
    ]
    for name, serial, what, attributes, extra in variants:
        documents, commands = second_band_sync(extra)
        all_commands = wristband_commands()
        all_commands.update(commands)
        write(name, dict({
            "description": "Second-generation wristband " + what + ".",
            "product": "torvanese", "family": "torvane", "serialNumber": serial,
            "readyAfterMs": 300, "attributes": dict(se, **attributes), "commands": all_commands,
            "activity": {"startTime": DAY0, "intervalSeconds": 60, "steps": steps, "kinex": kinex},
        }, **documents))


def first_charge_after_setup():
    """A band whose web set-up is complete (imprint state 10) starts its first charge (20) on its own."""
    return {"athlete.1.imprint-state": {"value": {"uint": 10}, "events": [
        {"afterMs": 500, "event": "attributes", "set": {"athlete.1.imprint-state": {"uint": 20}}}]}}


def battery_level(percent):
    """The battery level (0 to 4) that a device reports beside its charge in percent: the
    program reads "device.battery.currentLevel" as a level, never as a percentage."""
    return min(4, percent * 5 // 100)


def write(name, scenario):
    with open(os.path.join(HERE, name), "w") as f:
        json.dump(scenario, f, indent=1)
        f.write("\n")


def shoe_workout_xml(start, km, minutes, walk_steps, run_steps, sensor):
    """The band's workout document: a run summary with the sensor's step counters (they run on
    from workout to workout, so each workout gives a begin and an end), the local start time
    with its offset, and the sensor that measured it."""
    begin = 40000 + start % 9973
    when = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(start + 2 * 3600)) + "+02:00"
    splits = "".join(
        '<split><distance>%d.000</distance><duration>%d</duration></split>' % (k + 1, int(minutes * 60000 * (k + 1) / km))
        for k in range(int(km)))
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<sportsData>'
            '<runSummary><duration>%d</duration><distance>%.4f</distance><calories>%d</calories>'
            '<stepCounts><walkBegin>%d</walkBegin><walkEnd>%d</walkEnd>'
            '<runBegin>%d</runBegin><runEnd>%d</runEnd></stepCounts></runSummary>'
            '<template><templateName>Basic</templateName></template>'
            '<goal type="" value="" unit=""/>'
            '<userInfo><empedID>%s</empedID><weight>71.0</weight><device>dalrit</device><calibration/></userInfo>'
            '<startTime>%s</startTime>'
            '<splits>%s</splits>'
            '</sportsData>') % (minutes * 60000, km, int(km * 62), begin, begin + walk_steps,
                                begin + walk_steps + 17, begin + walk_steps + 17 + run_steps,
                                "%08X" % sensor, when, splits)


def shoe_calibration_scenario():
    """A wrist unit with two linked shoe sensors and six workouts: walks and runs of the first
    sensor, one too short to count, one of the second sensor and one of a sensor no longer linked."""
    first, second, gone = 0x0001A2B3, 0x00C0FFEE, 0x00BADBAD
    # (start, km, minutes, walk steps, run steps, sensor)
    workouts = [
        (DAY0 + 7 * 3600, 2.4, 28, 3150, 40, first),               # walk
        (DAY0 + 18 * 3600, 5.2, 29, 310, 7020, first),             # run
        (DAY0 + 86400 + 7 * 3600, 3.1, 36, 4020, 120, first),      # walk
        (DAY0 + 2 * 86400 + 18 * 3600, 0.3, 4, 390, 0, first),     # too short
        (DAY0 + 3 * 86400 + 18 * 3600, 8.0, 44, 150, 10800, second),  # run of the second sensor
        (DAY0 + 4 * 86400 + 18 * 3600, 4.0, 22, 90, 5400, gone),   # sensor no longer linked
    ]
    attributes = {
        "device.firmware.version": "F3.05", "device.bootloader.version": "B1.10",
        "device.clock.time": {"uint": DAY0 + 5 * 86400}, "device.clock.gmtOffset": {"sint": 7200},
        "device.clock.dstOffset": {"sint": 0}, "device.clock.autoset": True,
        "device.battery.currentPercent": {"uint": 58}, "device.battery.currentLevel": {"uint": battery_level(58)},
        "device.display.metric": False,
        "sensor.type.1.linked.count": {"uint": 2},
        "sensor.type.1.linked.0.radioId": {"uint": first},
        "sensor.type.1.linked.0.walkCal": {"real": 0.0316},
        "sensor.type.1.linked.0.runCal": {"real": 0.03158},
        "sensor.type.1.linked.1.radioId": {"uint": second},
        "sensor.type.1.linked.1.walkCal": {"real": 0.03158},
        "sensor.type.1.linked.1.runCal": {"real": 0.0322},
        "athlete.1.weight": {"real": 71.0}, "athlete.1.gender": "F",
        "workout.storage.capacity": {"uint": 64}, "workout.storage.used": {"uint": len(workouts)},
        "workout.count": {"uint": len(workouts)},
    }
    for n, (start, km, minutes, walk, run_steps, sensor) in enumerate(workouts, 1):
        walk_cal = 0.0316 if sensor == first else 0.03158
        run_cal = 0.03158 if sensor == first else 0.0322
        attributes["workout.%d.emped.radioId" % n] = {"uint": sensor}
        attributes["workout.%d.emped.walkCal" % n] = {"real": walk_cal}
        attributes["workout.%d.emped.runCal" % n] = {"real": run_cal}
        attributes["workout.%d.xml" % n] = shoe_workout_xml(start, km, minutes, walk, run_steps, sensor)
    # It answers a sync too: it reads (with progress), converts and erases its workouts; the
    # erase leaves the links and their factors.
    commands = common_commands()
    commands.update({
        "readWorkouts": {"action": "none", "async": True, "progressSteps": 4, "progressStepMs": 40},
        "convertWorkouts": {"action": "none", "delayMs": 50},
        "eeprom-erase": {"action": "eraseWorkouts", "delayMs": 50},
    })
    return {
        "description": ("Wrist unit with two linked shoe sensors, walks and runs for calibration; takes new factors; "
                        "reads, converts and erases its workouts (links kept)."),
        "product": "dalrit", "family": "dalrit", "serialNumber": "0012",
        "readyAfterMs": 200,
        "attributes": attributes,
        "commands": commands,
    }


def sync_scenarios(steps, kinex):
    """The healthy band's samples, with one thing that the activity sync must cope with.
    "serviceTokens" tells the member service (--known-bands) how it knows the band's tokens."""
    commands = wristband_commands()
    cases = [
        ("torvane-token-expired.json", "TV1A00412880", "whose access token has expired: the sync refreshes it once and goes on.",
         {"athlete.1.accessToken": "sim-access-token-torvane-0002", "athlete.1.refreshToken": "sim-refresh-token-torvane-0002"},
         {}, {"serviceTokens": "access-expired"}),
        ("torvane-tokens-lost.json", "TV1A00412881", "whose tokens the service no longer knows: the sync recovers them by the band's DIN.",
         {"athlete.1.accessToken": "sim-access-token-torvane-lost", "athlete.1.refreshToken": "sim-refresh-token-torvane-lost"},
         {}, {"serviceTokens": "unknown"}),
        ("torvane-store-full.json", "TV1A00412882", "whose sample store is past the erase threshold: the store is erased after the upload.",
         {"samples.storage.capacity": {"uint": 8000}}, {}, {}),
        ("torvane-convert-fails.json", "TV1A00412883", "whose samples cannot be converted: nothing is uploaded or erased.",
         {}, {"convertWorkouts": {"action": "convertWorkouts", "delayMs": 100, "result": 4,
                                  "error.reason": "sample record damaged"}}, {}),
        ("torvane-unplugged-mid-read.json", "TV1A00412884", "pulled out in the middle of the read: nothing is uploaded.",
         {}, {"readWorkouts": {"action": "readWorkouts", "delayMs": 4000, "dropAfterMs": 1500}}, {}),
        ("torvane-clock-2000.json", "TV1A00412885", "whose clock reads the year 2000: the sync sets it from the computer.",
         {"device.clock.time": {"uint": 951868800}}, {}, {}),
    ]
    for number, (name, serial, text, attributes, command_changes, extra) in enumerate(cases, start=1):
        # A band of its own: the service keeps one last-sync offset per band.
        attributes = dict({"athlete.1.din": "4F2A9C1E-77D3-4B8A-9E61-0C5B2D7A1F%02d" % (30 + number),
                           "athlete.1.udi": "TVU-0007-3318-22%02d" % (4 + number)}, **attributes)
        scenario = {
            "description": "First-generation wristband, three days of minute samples, " + text,
            "product": "torvane", "family": "torvane", "serialNumber": serial,
            "readyAfterMs": 300,
            "attributes": dict(torvane_attributes(), **attributes),
            "commands": dict(commands, **command_changes),
            "activity": {"startTime": DAY0, "intervalSeconds": 60, "steps": steps, "kinex": kinex},
        }
        scenario.update(extra)
        write(name, scenario)


def dalrit_sync_scenario():
    """The calibration unit with its sync commands: it reads (with progress), converts and erases
    its workouts; the erase leaves the links and their factors."""
    scenario = shoe_calibration_scenario()
    scenario["description"] = ("Wrist unit with two linked shoe sensors and six workout documents that it reads, "
                               "converts and erases (links kept).")
    scenario["serialNumber"] = "0013"  # a unit of its own (the state store keeps one element per unit)
    return scenario


def dalrit_uncalibrated_scenario():
    """A new user's wrist unit: one shoe sensor, still on the factory factors, with a walk and
    two runs recorded, and the sync commands. A single sensor is offered for calibration however
    long ago it was used, so the unit wants its run calibrated whatever today's date."""
    sensor = 0x0002C3D4
    # (start, km, minutes, walk steps, run steps)
    workouts = [
        (DAY0 + 7 * 3600, 2.8, 33, 3680, 60),                  # walk
        (DAY0 + 18 * 3600, 6.1, 34, 280, 8230),                 # run
        (DAY0 + 2 * 86400 + 18 * 3600, 4.3, 24, 190, 5810),     # run
    ]
    factory = 0.03158
    scenario = dalrit_sync_scenario()
    attributes = {key: value for key, value in scenario["attributes"].items()
                  if not key.startswith(("sensor.", "workout."))}
    attributes.update({
        "sensor.type.1.linked.count": {"uint": 1},
        "sensor.type.1.linked.0.radioId": {"uint": sensor},
        "sensor.type.1.linked.0.walkCal": {"real": factory},
        "sensor.type.1.linked.0.runCal": {"real": factory},
        "workout.storage.capacity": {"uint": 64}, "workout.storage.used": {"uint": len(workouts)},
        "workout.count": {"uint": len(workouts)},
    })
    for n, (start, km, minutes, walk, run_steps) in enumerate(workouts, 1):
        attributes["workout.%d.emped.radioId" % n] = {"uint": sensor}
        attributes["workout.%d.emped.walkCal" % n] = {"real": factory}
        attributes["workout.%d.emped.runCal" % n] = {"real": factory}
        attributes["workout.%d.xml" % n] = shoe_workout_xml(start, km, minutes, walk, run_steps, sensor)
    scenario.update({
        "description": ("Wrist unit with one linked shoe sensor on the factory factors (never calibrated), a walk "
                        "and two runs that it reads, converts and erases (link kept)."),
        "serialNumber": "0014",
        "attributes": attributes,
    })
    return scenario


def main():
    steps, kinex = minute_samples(3, seed=7)
    write("torvane-healthy.json", {
        "description": "First-generation wristband, imprinted, three days of minute samples.",
        "product": "torvane", "family": "torvane", "serialNumber": "TV1A00412873",
        "readyAfterMs": 300,
        "attributes": torvane_attributes(),
        "commands": wristband_commands(),
        "activity": {"startTime": DAY0, "intervalSeconds": 60, "steps": steps, "kinex": kinex},
    })

    sync_scenarios(steps, kinex)

    boot = torvane_attributes()
    boot.update({"device.flag.inbootblock": True, "device.vn.firmware.version": "0.0"})
    write("torvane-bootblock.json", {
        "description": "First-generation wristband stuck in its boot block: the upgrade brings it back.",
        "product": "torvane", "family": "torvane", "serialNumber": "TV1A00412874",
        "readyAfterMs": 300, "attributes": boot, "commands": wristband_commands(),
    })

    fault = torvane_attributes()
    fault.update({"device.status.accel-present": False, "device.status.battery-temperature": True})
    cmds = wristband_commands()
    cmds["upgrade"] = wristband_upgrade(progressSteps=3, progressStepMs=100,
                                        versionByType={"main": {"device.firmware.version": "F1.60"}},
                                        fail={"result": 9, "error.code": 9, "error.reason": "flash write verify failed"})
    write("torvane-faulty.json", {
        "description": "First-generation wristband with hardware faults, a failing upgrade and an injected device error.",
        "product": "torvane", "family": "torvane", "serialNumber": "TV1A00412875",
        "attributes": fault, "commands": cmds,
        "events": [{"afterMs": 2000, "event": 3,
                    "info": {"error.code": {"sint": 7}, "error.reason": "battery temperature out of range"}}],
        "activity": {"startTime": DAY0, "intervalSeconds": 60, "steps": steps[:600], "kinex": kinex[:600]},
    })

    fresh = torvane_attributes(imprint=0)
    for k in list(fresh):
        if k.startswith("athlete.1.") and k not in ("athlete.1.imprint-state",):
            del fresh[k]
    fresh["device.band-name"] = ""
    fresh["device.status.imprinted"] = False
    write("torvane-new.json", {
        "description": "First-generation wristband straight out of the box (not imprinted).",
        "product": "torvane", "family": "torvane", "serialNumber": "TV1A00412876",
        "readyAfterMs": 300, "commitDelayMs": 200, "attributes": fresh, "commands": wristband_commands(),
        "writeReactions": first_charge_after_setup(),
    })

    steps2, kinex2 = minute_samples(2, seed=11)
    se = torvane_attributes()
    se.update({
        "device.firmware.version": "F2.31", "device.vn.firmware.version": "3.07",
        "device.bootloader.version": "B2.04", "device.band-name": "Sam's Torvane SE",
        "device.goal-celebration": {"uint": 1}, "athlete.1.pin": "4711",
        "device.move-reminders.hours": {"uint": 0}, "device.ble.discovery-token": "a1b2c3d4",
        "athlete.1.firstName": "Sam", "athlete.1.gender": "M", "athlete.1.din": "8C0D7E55-1A2B-4C3D-8E9F-102030405060",
        # Every band has an identity of its own: the member service keys devices and tokens by it.
        "athlete.1.udi": "TVU-0009-5120-7741", "athlete.1.upm-id": "upm-5521-0094",
        "athlete.1.screenName": "samsteps", "athlete.1.userName": "sam.keller",
        "athlete.1.accessToken": "sim-access-token-torvanese-0001",
        "athlete.1.refreshToken": "sim-refresh-token-torvanese-0001",
        "device.graphics.pack.signature": pack_signature(GOAL_PACK_SERIES, 3),
        # A band that passed its self test: the status bit says so, and every test byte is 0.
        "device.status": {"uint": 0x20000},
        "device.self-test": {"binary": base64.b64encode(bytes(8)).decode()},
    })
    sarkel = dict(se, **{
        "athlete.1.din": "2B7E4410-9C3A-4F1D-A6B8-5D0E3C2F1A77", "athlete.1.udi": "TVU-0011-2046-9183",
        "athlete.1.upm-id": "upm-5521-0107", "athlete.1.firstName": "Robin",
        "athlete.1.screenName": "robinwalks", "athlete.1.userName": "robin.ito",
        "athlete.1.accessToken": "sim-access-token-sarkel-0001",
        "athlete.1.refreshToken": "sim-refresh-token-sarkel-0001", "device.band-name": "Robin's Sarkel"})
    for name, product, serial, attributes in (("torvanese-healthy.json", "torvanese", "TS2B00981234", se),
                                              ("sarkel-healthy.json", "sarkel", "SK2C00551002", sarkel)):
        documents, convert = second_band_sync()
        commands = wristband_commands()
        commands.update(convert)
        write(name, dict({
            "description": "Second-generation wristband (%s), imprinted, two days of minute samples, "
                           "three activities and two sessions to upload." % product,
            "product": product, "family": "torvane", "serialNumber": serial,
            "readyAfterMs": 300, "attributes": attributes, "commands": commands,
            "activity": {"startTime": DAY0, "intervalSeconds": 60, "steps": steps2, "kinex": kinex2},
        }, **documents))
    second_band_scenarios(se, steps2, kinex2)

    fresh_se = {k: v for k, v in se.items() if not k.startswith("athlete.1.")}
    fresh_se.update({"athlete.1.imprint-state": {"uint": 0}, "device.band-name": "", "device.status.imprinted": False,
                     "device.goal-celebration": {"uint": 0}, "device.session-light": False,
                     "device.move-reminders.show": True, "athlete.1.move-reminders.24hour": True})
    write("torvanese-new.json", {
        "description": "Second-generation wristband straight out of the box (not imprinted).",
        "product": "torvanese", "family": "torvane", "serialNumber": "TS2B00981250",
        "readyAfterMs": 300, "commitDelayMs": 200, "attributes": fresh_se, "commands": wristband_commands(),
        "writeReactions": first_charge_after_setup(),
    })

    failed = dict(se)
    failed["device.self-test"] = {"binary": base64.b64encode(bytes([0, 0, 4, 0, 0, 0, 0, 0])).decode()}
    write("torvanese-self-test-failed.json", {
        "description": "Second-generation wristband whose self test found a fault (reported in the background).",
        "product": "torvanese", "family": "torvane", "serialNumber": "TS2B00981240",
        "readyAfterMs": 300, "attributes": failed, "commands": wristband_commands(),
    })

    # One hardware fault each: a missing accelerometer stops uploads, a hot battery does not.
    for name, serial, key, value, text in (
            ("torvane-no-accel.json", "TV1A00412877", "device.status.accel-present", False,
             "without a working accelerometer: its uploads are refused."),
            ("torvane-battery-hot.json", "TV1A00412878", "device.status.battery-temperature", True,
             "reporting a hot battery: a fault that does not stop uploads.")):
        attributes = torvane_attributes()
        attributes[key] = value
        write(name, {
            "description": "First-generation wristband " + text,
            "product": "torvane", "family": "torvane", "serialNumber": serial,
            "readyAfterMs": 300, "attributes": attributes, "commands": wristband_commands(),
        })

    write("zylbase-two-pucks.json", {
        "description": "Sensor-puck charger holding two ready pucks.",
        "product": "zylbase", "family": "zyl", "serialNumber": "ZB3D00017720",
        "readyAfterMs": 200,
        "attributes": {
            "device.firmware.version": "F1.12", "device.bootloader.version": "B1.00",
            "device.hardwareRevision": {"uint": 2},
            "device.sensor-status": {"uint": 0x0303},
            "device.sensor.1.version": "S2.10", "device.sensor.2.version": "S2.10",
            "device.sensor.1.serialNumber": "ZP0001A7", "device.sensor.2.serialNumber": "ZP0001A8",
            "device.sensor.1.battery": {"uint": 100}, "device.sensor.2.battery": {"uint": 93},
            "device.sensor-userid": "upm-5521-0081",
            "device.sensors-paired": {"uint": 2},
            "device.battery.chargeState": True,
            "device.attributes.valid": True,
        },
        "commands": common_commands({
            "upgrade": charger_upgrade(versionByType={"main": {"device.firmware.version": "F1.14"},
                                                      "sensor": {"device.sensor.1.version": "S2.12",
                                                                 "device.sensor.2.version": "S2.12"}}),
        }),
        "writeReactions": charger_pairing(),
    })

    firmware_scenarios(se)

    def run(start, km, minutes, walk_cal=1.0, run_cal=1.02, gps=False):
        w = {"startTime": start, "durationSeconds": minutes * 60, "distanceMeters": int(km * 1000),
             "calories": int(km * 62), "steps": int(km * 1350),
             "laps": [{"distanceMeters": 1000, "durationSeconds": int(minutes * 60 / km)} for _ in range(int(km))]}
        if gps:
            w["gps"] = {"points": int(minutes * 60 / 5), "startLat": 45.5231, "startLon": -122.6765}
        else:
            w["sensor"] = {"radioId": "ZP0001A7", "walkCal": walk_cal, "runCal": run_cal}
        return w

    write("dalrit-shoe-runs.json", {
        "description": "Wrist unit paired with a shoe sensor, three runs stored.",
        "product": "dalrit", "family": "dalrit", "serialNumber": "DR4E00230019",
        "readyAfterMs": 200,
        "attributes": {
            "device.firmware.version": "F3.05", "device.bootloader.version": "B1.10",
            "device.clock.time": {"uint": DAY0 + 5 * 86400}, "device.clock.gmtOffset": {"sint": 0},
            "device.clock.dstOffset": {"sint": 0}, "device.clock.autoset": True,
            "device.battery.currentPercent": {"uint": 64}, "device.battery.currentLevel": {"uint": battery_level(64)},
            "sensor.type.1.linked.count": {"uint": 1},
            "sensor.type.1.linked.ZP0001A7.walkCal": {"real": 1.0},
            "sensor.type.1.linked.ZP0001A7.runCal": {"real": 1.02},
            "athlete.1.weight": {"real": 71.0}, "athlete.1.gender": "M",
            "workout.storage.capacity": {"uint": 64}, "workout.storage.used": {"uint": 3},
        },
        "commands": common_commands({"readWorkouts": {"action": "workoutDocuments", "delayMs": 300}}),
        "workouts": [run(DAY0 + 18 * 3600, 5.2, 29), run(DAY0 + 86400 + 7 * 3600, 8.0, 44),
                     run(DAY0 + 3 * 86400 + 18 * 3600, 3.1, 17)],
    })

    write("kestrow-runs.json", kestrow_runs_scenario(run))

    write("dalrit-shoe-calibration.json", shoe_calibration_scenario())
    charger_scenarios()


    write("dalrit-sync.json", dalrit_sync_scenario())
    write("dalrit-uncalibrated.json", dalrit_uncalibrated_scenario())


# ------------------------------------------------------------------------------ GPS watch
KESTROW_PATCH_CRC = 2271560481  # the patch that the served configuration document offers
KESTROW_OLD_EPHEMERIS = 1699401600  # a week before the member service's ephemeris: the watch takes it


def kestrow_commands():
    """The watch's commands: its run store, the erase, the GPS ephemeris and receiver patch and
    the motivational-message slots (plugins/kestrow/KestrowRuns.cpp has the watch's own actions)."""
    return common_commands({
        "readWorkouts": {"action": "watchReadRuns", "delayMs": 200},
        "convertWorkouts": {"action": "watchConvertRuns", "delayMs": 100},
        "eeprom-erase": {"action": "eepromErase"},
        "ephemeris-update": {"async": True, "progressSteps": 4, "progressStepMs": 40,
                             "effects": {"device.gps.ephemeris.image": {"fromInput": "image"},
                                         "device.gps.ephemeris.expiration": {"fromInput": "expiration"}}},
        "ephemeris-query": {"action": "none"},
        "writeAttaboy": {"action": "watchWriteMessage"},
        "gpspatch-update": {"async": True, "progressSteps": 5, "progressStepMs": 40,
                            "effects": {"device.gps.patch.image": {"fromInput": "patch"},
                                        "device.gps.patch.crc": {"uint": KESTROW_PATCH_CRC},
                                        "device.gps.patch.status": {"uint": 1}}},
        "gpspatch-query": {"action": "none"},
    })


def kestrow_runs_scenario(run):
    runs = [run(DAY0 + 6 * 3600, 10.0, 52, gps=True), run(DAY0 + 2 * 86400 + 6 * 3600, 5.0, 25, gps=True),
            run(DAY0 + 4 * 86400 + 17 * 3600, 12.4, 68, gps=True),
            run(DAY0 + 5 * 86400 + 7 * 3600, 3.0, 16, gps=True)]
    runs[0]["heartRate"] = {"average": 152, "maximum": 171}
    runs[2]["heartRate"] = {"average": 147, "maximum": 176}
    return {
        "description": "GPS sport watch with four runs (GPS tracks, laps, heart rate on two), its GPS patch up to date.",
        "product": "kestrow", "family": "kestrow", "serialNumber": "KW5F00440311",
        "readyAfterMs": 200,
        "attributes": {
            "device.firmware.version": "C261", "device.bootloader.version": "B1.3",
            "device.clock.time": {"uint": DAY0 + 6 * 86400}, "device.clock.gmtOffset": {"sint": 0},
            "device.clock.dstOffset": {"sint": 0}, "device.clock.setmode": {"uint": 0},
            "device.battery.currentPercent": {"uint": 88}, "device.battery.currentLevel": {"uint": battery_level(88)}, "device.battery.chargeState": True,
            "device.gps.ephemeris.date": {"uint": KESTROW_OLD_EPHEMERIS},
            "device.gps.patch.status": {"uint": 1}, "device.gps.patch.crc": {"uint": KESTROW_PATCH_CRC},
            "device.laps.mode": {"uint": 1}, "device.laps.auto.units": {"uint": 0},
            "device.laps.auto.value": {"uint": 1000}, "device.workout.loop": "1,7,0",
            "athlete.1.records.5km": {"uint": 1520}, "athlete.1.records.longest": {"uint": 21100},
            "workout.storage.capacity": {"uint": 1048576}, "workout.storage.used": {"uint": 54000},
        },
        "commands": kestrow_commands(),
        "workouts": runs,
    }

    # Bands that lost their desktop data block: imprinted, with their tokens, but without DIN
    # and UDI. The program finds the identity again among the member's devices; the service
    # knows it from "serviceIdentity" (--known-bands), as it was before the block was lost.
    for name, product, serial, base, identity in (
            ("torvane-lost-identity.json", "torvane", "TV1A00412879", torvane_attributes(),
             {"din": "5B3A0D2F-88E4-4C9B-AF72-1D6C3E8B2041", "udi": "TVU-0007-3318-2290"}),
            ("torvanese-lost-identity.json", "torvanese", "TS2B00981241", dict(se),
             {"din": "9D1E8F66-2B3C-4D4E-9FA0-213141516171", "udi": "TVU-0009-5120-7790"})):
        lost = dict(base)
        for key in ("athlete.1.din", "athlete.1.udi"):
            lost.pop(key, None)
        lost["device.desktopdata.valid"] = False
        lost["athlete.1.accessToken"] = "sim-access-token-" + name.split(".")[0]
        lost["athlete.1.refreshToken"] = "sim-refresh-token-" + name.split(".")[0]
        write(name, {
            "description": "Wristband (%s) whose desktop data block is lost: no DIN or UDI on the band." % product,
            "product": product, "family": "torvane", "serialNumber": serial,
            "readyAfterMs": 300, "attributes": lost, "commands": wristband_commands(),
            "serviceIdentity": identity,
            "activity": {"startTime": DAY0, "intervalSeconds": 60, "steps": steps[:600], "kinex": kinex[:600]},
        })


if __name__ == "__main__":
    main()

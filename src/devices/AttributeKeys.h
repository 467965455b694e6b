/*
 * Maps C++ names to the exact text of attribute keys, so that a mistyped name stops the build
 * where a mistyped string would compile and name a different attribute. A caller hands a constant
 * to an attribute call, as isBootBlockAvailable does with bootloaderVersionUnknown and
 * getAttributeAsBoolean. Keys with a number in the middle are joined on request from a fixed
 * prefix, the number and a name or suffix. The constants are literals that live for the whole run
 * and the builders keep no state, so there is no order of calls to respect. The quoted text is the
 * contract with the plug-ins: the compiler can't notice when it no longer matches theirs.
 */
#pragma once

// The attribute keys that the program exchanges with the device plug-ins. Code names these
// constants; it never spells a key at the call site. Keys that carry a number are made by
// the builders at the end.

#include <juce_core/juce_core.h>

namespace Linkora::Keys
{
// Identity and state
inline constexpr const char* deviceState = "device.state";
// The constants are pointers, so == between one of them and another const char* compares
// addresses, not text. Compare through a string type instead.
inline constexpr const char* productName = "device.product.name";
inline constexpr const char* familyName = "device.family.name";
inline constexpr const char* vendorName = "device.vendor.name";
inline constexpr const char* serialNumber = "device.serialNumber";
inline constexpr const char* firmwareVersion = "device.firmware.version";
inline constexpr const char* vnFirmwareVersion = "device.vn.firmware.version";
inline constexpr const char* bootloaderVersion = "device.bootloader.version";
// A flag of its own beside bootloaderVersion. For a device not in its boot block,
// isBootBlockAvailable reads this flag and not the version text: false settles the answer as
// available, true sends it on to search the USB host controllers.
inline constexpr const char* bootloaderVersionUnknown = "device.bootloader.version-is-unknown";
inline constexpr const char* hardwareRevision = "device.hardwareRevision";
inline constexpr const char* manufacturingDate = "device.mfgDate";
// Both a key in itself and the beginning of others, such as "device.status.accel-present". Code
// that selects keys by prefix would pick those up too; match the whole text to get just this one.
inline constexpr const char* status = "device.status";
inline constexpr const char* accelPresent = "device.status.accel-present";
inline constexpr const char* flashPresent = "device.status.flash-present";
inline constexpr const char* imprinted = "device.status.imprinted";
// Filed under "device.status.", so a search for keys that begin with "device.battery." doesn't
// find it.
inline constexpr const char* batteryTemperature = "device.status.battery-temperature";
// The middle part is "flag" here but "flags" in timeSet below. The spelling is part of the key, so
// making the two alike would change which attribute is named.
inline constexpr const char* inBootBlock = "device.flag.inbootblock";
inline constexpr const char* timeSet = "device.flags.timeset";
inline constexpr const char* attributesValid = "device.attributes.valid";
inline constexpr const char* desktopDataValid = "device.desktopdata.valid";
inline constexpr const char* resetState = "device.reset-state";
inline constexpr const char* selfTest = "device.self-test";
inline constexpr const char* lastSyncToken = "device.last-sync-token";

// Battery
inline constexpr const char* batteryChargeState = "device.battery.chargeState";
inline constexpr const char* batteryCurrentLevel = "device.battery.currentLevel";
inline constexpr const char* batteryCurrentPercent = "device.battery.currentPercent";

// Clock
inline constexpr const char* clockTime = "device.clock.time";
inline constexpr const char* clockGmtOffset = "device.clock.gmtOffset";
inline constexpr const char* clockDstOffset = "device.clock.dstOffset";
inline constexpr const char* clockAutoSet = "device.clock.autoset";
inline constexpr const char* clockSetMode = "device.clock.setmode";
inline constexpr const char* clock24HourMode = "device.clock.is24HourMode";
inline constexpr const char* clockDstMode = "device.clock.isDstMode";

// Display and settings
inline constexpr const char* bandName = "device.band-name";
// The staged form puts "staged." in front of the whole key. The athlete's staged goals carry the
// word inside the key instead, so a staged key can't be derived from its plain one by a single
// rule.
inline constexpr const char* stagedBandName = "staged.device.band-name";
inline constexpr const char* displayGoal = "device.display.goal";
inline constexpr const char* displayInverted = "device.display.inverted";
inline constexpr const char* displayLoop = "device.display.loop";
inline constexpr const char* displayMetric = "device.display.metric";
inline constexpr const char* displayOrientation = "device.display.orientation";
inline constexpr const char* displaySpeed = "device.display.speed";
inline constexpr const char* goalCelebration = "device.goal-celebration";
inline constexpr const char* sessionLight = "device.session-light";
inline constexpr const char* soundsMode = "device.sounds.mode";
inline constexpr const char* remindersEnabled = "device.reminders.enabled";
inline constexpr const char* moveRemindersHours = "device.move-reminders.hours";
inline constexpr const char* moveRemindersShow = "device.move-reminders.show";
inline constexpr const char* kinexUiEnabled = "device.kinex.ui.enabled";
inline constexpr const char* deviceFirstName = "device.firstName";
inline constexpr const char* graphicsPack = "device.graphics.pack";
inline constexpr const char* graphicsPackSignature = "device.graphics.pack.signature";

// Laps and workouts on the watch
inline constexpr const char* lapsMode = "device.laps.mode";
inline constexpr const char* lapsMetricMode = "device.laps.metric.mode";
inline constexpr const char* lapsAutoUnits = "device.laps.auto.units";
inline constexpr const char* lapsAutoValue = "device.laps.auto.value";
inline constexpr const char* lapsRestUnits = "device.laps.rest.units";
inline constexpr const char* lapsRestValue = "device.laps.rest.value";
inline constexpr const char* lapsRunUnits = "device.laps.run.units";
inline constexpr const char* lapsRunValue = "device.laps.run.value";
inline constexpr const char* workoutLoop = "device.workout.loop";
inline constexpr const char* workoutLoopAuto = "device.workout.loop.auto";
inline constexpr const char* workoutStat = "device.workout.stat";
// Not the same key as workoutLoop: this one is "device.workoutLoop", that one
// "device.workout.loop". They differ by a dot and a capital letter, so check which of the two a
// caller means before replacing either.
inline constexpr const char* workoutLoopSetting = "device.workoutLoop";

// Timestamps
inline constexpr const char* timestampDeviceInit = "device.timestamp.device-init";
inline constexpr const char* timestampAssessmentStart = "device.timestamp.assessment-start";
inline constexpr const char* timestampKinexReset = "device.timestamp.kinex-reset";
inline constexpr const char* timestampGoalReset = "device.timestamp.goal-reset";

// Firmware and GPS
inline constexpr const char* firmwareImage = "device.firmware.image";
inline constexpr const char* firmwareType = "device.firmware.type";
inline constexpr const char* upgradeAttemptCount = "device.upgrade.attempt-count";
inline constexpr const char* gpsEphemerisDate = "device.gps.ephemeris.date";
inline constexpr const char* gpsPatchCrc = "device.gps.patch.crc";
inline constexpr const char* gpsPatchStatus = "device.gps.patch.status";

// Sensors
inline constexpr const char* sensorStatus = "device.sensor-status";
// The hyphen after "sensor" keeps this key apart from those of sensorKey, which begin with
// "device.sensor." and a number.
inline constexpr const char* sensorUserId = "device.sensor-userid";
inline constexpr const char* sensorsPaired = "device.sensors-paired";
// Stands under type 2, while shoeSensorLinkKey writes type 1. The count and the links made by that
// builder therefore share no common prefix beyond "sensor.type.".
inline constexpr const char* linkedSensorCount = "sensor.type.2.linked.count";

// Wireless pairing
inline constexpr const char* bleDiscoveryToken = "device.ble.discovery-token";
inline constexpr const char* bleAuthenticationKey = "device.ble.authentication-key";

// Athlete
inline constexpr const char* accessToken = "athlete.1.accessToken";
// The 1 is fixed text throughout this group, not a number filled in by a builder as for sensors
// and workouts.
inline constexpr const char* refreshToken = "athlete.1.refreshToken";
inline constexpr const char* upmId = "athlete.1.upm-id";
inline constexpr const char* userName = "athlete.1.userName";
inline constexpr const char* screenName = "athlete.1.screenName";
inline constexpr const char* firstName = "athlete.1.firstName";
inline constexpr const char* gender = "athlete.1.gender";
inline constexpr const char* dateOfBirth = "athlete.1.dob";
inline constexpr const char* height = "athlete.1.height";
inline constexpr const char* heightMetric = "athlete.1.height.metric";
inline constexpr const char* weight = "athlete.1.weight";
inline constexpr const char* weightMetric = "athlete.1.weight.metric";
inline constexpr const char* displayHeight = "athlete.1.display-height";
inline constexpr const char* din = "athlete.1.din";
inline constexpr const char* udi = "athlete.1.udi";
inline constexpr const char* pin = "athlete.1.pin";
inline constexpr const char* deviceGroupConfigId = "athlete.1.deviceGroupConfigId";
inline constexpr const char* profileUpdateDate = "athlete.1.profileUpdateDate";
inline constexpr const char* imprintState = "athlete.1.imprint-state";
inline constexpr const char* seenFirstUseWizard = "athlete.1.seenFirstUseWizard";
inline constexpr const char* currentGoal = "athlete.1.goal.current";
inline constexpr const char* futureGoal = "athlete.1.goal.future";
inline constexpr const char* stagedGoal = "athlete.1.staged.goal";
// The word order turns round between the pair: "goal.future" in futureGoal, "future.goal" here.
// Inserting "staged." into the plain key would give "athlete.1.staged.goal.future", which is a
// different key.
inline constexpr const char* stagedFutureGoal = "athlete.1.staged.future.goal";
inline constexpr const char* kinex = "athlete.1.kinex";
inline constexpr const char* lifetimeKinex = "athlete.1.lifetime-kinex";
inline constexpr const char* steps = "athlete.1.steps";
inline constexpr const char* calories = "athlete.1.calories";
inline constexpr const char* moveReminders24Hour = "athlete.1.move-reminders.24hour";
inline constexpr const char* record1Km = "athlete.1.records.1km";
inline constexpr const char* record1Mile = "athlete.1.records.1mile";
inline constexpr const char* record5Km = "athlete.1.records.5km";
inline constexpr const char* record10Km = "athlete.1.records.10km";
inline constexpr const char* recordLongest = "athlete.1.records.longest";
inline constexpr const char* recordTotalDistance = "athlete.1.records.totalDistance";

// Workouts and samples
inline constexpr const char* workoutCount = "workout.count";
inline constexpr const char* workoutRaw = "workout.raw";
inline constexpr const char* workoutCrcErrorCount = "workout.crc-error-count";
inline constexpr const char* workoutStorageCapacity = "workout.storage.capacity";
inline constexpr const char* workoutStorageUsed = "workout.storage.used";
inline constexpr const char* samplesStorageCapacity = "samples.storage.capacity";
inline constexpr const char* samplesStorageUsed = "samples.storage.used";
inline constexpr const char* sampleLso = "sample.lso";
inline constexpr const char* sampleLsts = "sample.lsts";
// Begins with "workouts", so it falls outside the "workout." prefix that workoutKey and the
// counters above share.
inline constexpr const char* workoutsBin = "workouts.bin";

// Conversion inputs
inline constexpr const char* convertFirmwareVersion = "convert.fwversion";
inline constexpr const char* convertLso = "convert.lso";
inline constexpr const char* convertLsts = "convert.lsts";
inline constexpr const char* convertSerial = "convert.serial";
inline constexpr const char* convertTimeZoneId = "convert.tzid";

// Command inputs and results
inline constexpr const char* time = "time";
// A bare word without a group in front, unlike clockGmtOffset, which is "device.clock.gmtOffset".
// The two aren't interchangeable.
inline constexpr const char* gmtOffset = "gmtOffset";
inline constexpr const char* dstOffset = "dstOffset";
inline constexpr const char* errorCode = "error.code";
inline constexpr const char* errorReason = "error.reason";

// Services object and plug-in attributes
inline constexpr const char* dataPath = "data.path";
inline constexpr const char* logLevel = "log.level";
inline constexpr const char* logEncryptionDisabled = "log.encryptionDisabled";
inline constexpr const char* appVersion = "app.version";
inline constexpr const char* escapeHatch = "plugin.escape-hatch";

//==============================================================================
// Keys that carry a number

/** Suffixes of a shoe-sensor link key and of a workout's shoe-sensor keys. */
inline constexpr const char* linkRadioId = ".radioId";
// The suffixes bring their own leading dot because shoeSensorLinkKey and workoutKey add none after
// the number. Given to sensorKey, which does add one, this would produce a double dot:
// "device.sensor.1..walkCal".
inline constexpr const char* linkWalkCal = ".walkCal";
inline constexpr const char* linkRunCal = ".runCal";
// The longer form is for workoutKey: workout 3 gives "workout.3.emped.radioId". With linkRadioId
// the result would be "workout.3.radioId", a different key that compiles just as well.
inline constexpr const char* workoutEmpedRadioId = ".emped.radioId";
inline constexpr const char* workoutEmpedWalkCal = ".emped.walkCal";
inline constexpr const char* workoutEmpedRunCal = ".emped.runCal";
inline constexpr const char* workoutJson = ".json";
inline constexpr const char* workoutXml = ".xml";

/** "device.sensor." + sensor number (from 1) + "." + name, such as "device.sensor.1.version". */
inline juce::String sensorKey (int sensorNumber, const char* name)
{
    // The number has to become a juce::String before it is joined: "device.sensor." + 2 on its own
    // would move the pointer two characters on and give "vice.sensor.". The range isn't checked,
    // so 0 or -1 goes into the key as it stands. The name must come without a leading dot.
    return "device.sensor." + juce::String (sensorNumber) + "." + name;
}

/** "sensor.type.1.linked." + link number + suffix, such as "sensor.type.1.linked.2.walkCal". */
inline juce::String shoeSensorLinkKey (unsigned int link, const char* suffix)
{
    // The link number is unsigned, so a caller's -1 arrives as 4294967295 and yields a well-formed
    // key for a link nobody meant. Check a signed index before passing it.
    return "sensor.type.1.linked." + juce::String (link) + suffix;
}

/** "workout." + workout number + suffix, such as "workout.1.json". */
inline juce::String workoutKey (unsigned int workoutNumber, const char* suffix)
{
    // The result is a juce::String of its own, unlike the constants. A raw pointer taken from it,
    // by toRawUTF8 for example, is valid only while that string lives, so keep the string in a
    // variable for as long as the pointer is used.
    return "workout." + juce::String (workoutNumber) + suffix;
}
} // namespace Linkora::Keys

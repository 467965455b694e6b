#pragma once

// The attribute keys that the program exchanges with the device plug-ins. Code names these
// constants; it never spells a key at the call site.

namespace Linkora::Keys
{
// Identity and state
inline constexpr const char* deviceState = "device.state";
inline constexpr const char* productName = "device.product.name";
inline constexpr const char* familyName = "device.family.name";
inline constexpr const char* vendorName = "device.vendor.name";
inline constexpr const char* serialNumber = "device.serialNumber";
inline constexpr const char* firmwareVersion = "device.firmware.version";
inline constexpr const char* vnFirmwareVersion = "device.vn.firmware.version";
inline constexpr const char* bootloaderVersion = "device.bootloader.version";
inline constexpr const char* bootloaderVersionUnknown = "device.bootloader.version-is-unknown";
inline constexpr const char* hardwareRevision = "device.hardwareRevision";
inline constexpr const char* manufacturingDate = "device.mfgDate";
inline constexpr const char* status = "device.status";
inline constexpr const char* accelPresent = "device.status.accel-present";
inline constexpr const char* flashPresent = "device.status.flash-present";
inline constexpr const char* imprinted = "device.status.imprinted";
inline constexpr const char* batteryTemperature = "device.status.battery-temperature";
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

// Firmware and GPS
inline constexpr const char* firmwareImage = "device.firmware.image";
inline constexpr const char* firmwareType = "device.firmware.type";
inline constexpr const char* upgradeAttemptCount = "device.upgrade.attempt-count";
inline constexpr const char* gpsEphemerisDate = "device.gps.ephemeris.date";
inline constexpr const char* gpsPatchCrc = "device.gps.patch.crc";
inline constexpr const char* gpsPatchStatus = "device.gps.patch.status";

// Sensors
inline constexpr const char* sensorStatus = "device.sensor-status";
inline constexpr const char* sensorUserId = "device.sensor-userid";
inline constexpr const char* sensorsPaired = "device.sensors-paired";
inline constexpr const char* linkedSensorCount = "sensor.type.2.linked.count";

// Athlete
inline constexpr const char* accessToken = "athlete.1.accessToken";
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
inline constexpr const char* stagedFutureGoal = "athlete.1.staged.future.goal";
inline constexpr const char* kinex = "athlete.1.kinex";
inline constexpr const char* lifetimeKinex = "athlete.1.lifetime-kinex";
inline constexpr const char* steps = "athlete.1.steps";
inline constexpr const char* calories = "athlete.1.calories";

// Workouts and samples
inline constexpr const char* workoutCount = "workout.count";
inline constexpr const char* workoutRaw = "workout.raw";
inline constexpr const char* workoutCrcErrorCount = "workout.crc-error-count";

// Command inputs and results
inline constexpr const char* time = "time";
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
} // namespace Linkora::Keys

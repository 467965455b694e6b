#pragma once

// The numbers with a meaning that travel between the layers: the error pairs of the
// program's exceptions and the results of a modal box (what a routine and the controller's
// update answer is named beside RoutineResult in ResumableRoutine.h). Other code names them
// from here, never by their digits.

namespace Linkora
{
/** Error pairs {code, sub-code} of LinkoraException and LinkoraError. */
namespace ErrorPair
{
/** Code 12: the member account or the band's access is unusable; the main window offers a
    reset of the device to factory defaults. The sub-codes say why. */
constexpr int accountReset = 12;
constexpr int accountResetEmptyDin = 1;
constexpr int accountResetAccessTokenNotFound = 3;
constexpr int accountResetUserDoesNotExist = 8;
constexpr int accountResetPinInvalid = 9;

/** Code 23, sub-code 1: the device gave no serial number. */
constexpr int noSerialNumber = 23;
constexpr int noSerialNumberSubCode = 1;

/** Code 52: passed on unchanged by the new-device routine. */
constexpr int passedOn = 52;

/** Firmware update: a device in a bad state (offered a recovery), a download that failed
    (sub-code 1), a digest that did not match (1) or was missing or malformed (2), and the
    device error set after too many failed attempts, {52, 3}. */
constexpr int firmwareDeviceBadState = 34;
constexpr int firmwareDownloadFailed = 45;
constexpr int firmwareDigestFailed = 68;
constexpr int firmwareDigestMismatch = 1;
constexpr int firmwareDigestMissing = 2;
constexpr int firmwareAttemptsExhausted = 3;
/** Code 70: boot-block operation is unavailable on this computer's USB ports. */
constexpr int bootBlockUnavailable = 70;

/** The GPS watch's receiver patch: a download that failed (sub-code 1), a digest that did
    not match (1) or was missing or malformed (2). */
constexpr int gpsPatchDownloadFailed = 49;
constexpr int gpsPatchDigestFailed = 66;

/** Code 80: a hardware fault; the sub-code is the fault number. */
constexpr int hardwareFault = 80;

/** Code 2020, sub-code 1: the device was unplugged during a firmware update. */
constexpr int unpluggedDuringUpdate = 2020;
constexpr int unpluggedDuringUpdateSubCode = 1;
} // namespace ErrorPair

/** What a modal box answers when it closes. */
namespace ModalResult
{
/** No box was there to run (the error pair has no alert). */
constexpr int noBox = -1;
constexpr int otherButton = 1;
constexpr int rightmostButton = 2;
constexpr int reportButton = 3;
/** The device list no longer holds exactly one device. */
constexpr int deviceListChanged = 4;
} // namespace ModalResult

/** The update offers (UserInterface::runUpdateBox). */
namespace UpdateBoxKind
{
constexpr int optionalSoftware = 0;
constexpr int requiredSoftware = 1;
constexpr int softwareRequiredForDevice = 2;
constexpr int optionalFirmware = 3;
constexpr int requiredFirmware = 4;
constexpr int deviceInBadState = 5;
constexpr int optionalSensorFirmware = 8;
constexpr int requiredSensorFirmware = 9;
/** The GPS watch's receiver patch. */
constexpr int optionalGpsPatch = 6;
constexpr int requiredGpsPatch = 7;
} // namespace UpdateBoxKind

/** The device alerts (UserInterface::runDeviceAlert). */
namespace DeviceAlertKind
{
/** The software installer could not be downloaded (or was not whole); the rightmost button
    is TRY AGAIN. */
constexpr int softwareDownloadFailed = 1;
} // namespace DeviceAlertKind

/** The firmware-download alerts (UserInterface::runFirmwareAlert). */
namespace FirmwareAlertKind
{
constexpr int downloadFailed = 2;
constexpr int digestFailed = 3;
/** The GPS watch's receiver patch: a failed download of a required or an optional patch, and
    a digest that did not match. */
constexpr int gpsPatchDownloadFailedRequired = 5;
constexpr int gpsPatchDownloadFailedOptional = 6;
constexpr int gpsPatchDigestFailed = 7;
} // namespace FirmwareAlertKind
} // namespace Linkora

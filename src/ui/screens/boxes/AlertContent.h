#pragma once

#include "core/LinkoraError.h"

#include <juce_core/juce_core.h>
#include <optional>

namespace Linkora
{
/** The alerts the program can show; the numbers are the ones the callers pass. */
enum class AlertKind
{
    FactoryReset = 0,
    SoftwareDownloadFailed = 1,
    FirmwareDownloadFailed = 2,
    FirmwareChecksumFailed = 3,
    DeviceNotResponding = 4,
    GpsPatchFailedRequired = 5,
    GpsPatchFailedOptional = 6,
    GpsPatchChecksumFailed = 7,
    ResetSensors = 8,
    BandError12 = 9,
    BlankSerialNumber = 10,
    Usb3FirmwareUpgradeDenied = 11,
    HardwareFault = 12,
    FirmwareUpdateInterrupted = 13,
    ConfigurationError = 14,
    OsSupportDropped = 15,
    FirmwareNotSupportedOnOs = 16
};

/** Whether an error number is worth an error report (the alert then offers REPORT). */
bool isReportableError (int errorNumber);

/** The translated REPORT caption for a reportable number, else empty (no such button). */
juce::String getReportButtonText (int errorNumber);

/** The alert kind that shows an error number; none for a number no alert speaks of. */
std::optional<int> alertKindForError (int errorNumber);

/** What the alert factory knows about the device concerned (all empty without one). */
struct AlertDeviceFacts
{
    bool present = false;
    juce::String properName;
    juce::String serialNumber;
    bool firmwareUpdateRequired = false;
    /** A first-generation band that reports its accelerometer present. */
    bool bandWithAccelerometer = false;
};

/** A ready alert: its text and button captions as message keys, before translation. */
struct AlertContent
{
    /** The message key and the printf arguments it takes (each the device name or a number). */
    juce::String textKey;
    juce::StringArray textArguments;
    /** A line after the text (message key, no arguments); empty for none. */
    juce::String noteKey;
    /** Keys of the result-1 button (empty: none) and of the rightmost button. */
    juce::String otherButtonKey;
    juce::String rightmostButtonKey;
    /** Appended to the help link, "sn=...&code=..."; empty for none. */
    juce::String helpQuery;
    bool closeOnDeviceChange = true;
    /** The rightmost button erases the device: the return key must not answer it. */
    bool destructive = false;
    /** The error number and the plug-in's own code, -1 for none. */
    LinkoraError error;
};

/**
    The text, buttons and error of an alert kind, as the factory builds it. `device` describes
    the device concerned (without a proper name it is called "VornNet device", translated);
    `softwareUpdateOptional` is whether a pending program update may
    wait (kind 1 offers LATER then, else QUIT). Pure: no window, no configuration.
*/
AlertContent makeAlertContent (int kind, const AlertDeviceFacts& device, LinkoraError error, bool softwareUpdateOptional);

/** Translates the content's text key and fills in its arguments; the note follows on a line
    of its own. */
juce::String formatAlertText (const AlertContent& content);
} // namespace Linkora

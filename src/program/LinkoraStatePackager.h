#pragma once

#include "web/HttpRequestHandle.h"

#include <json/value.h>
#include <juce_core/juce_core.h>

namespace Linkora
{
/** What a caller hands to the error report: the error and who asks for the report. */
struct ErrorRecord
{
    int errorNumber = -1;
    /** -1: none. */
    int subCode = -1;
    /** 1 for the hardware-fault report sent in the background, 0 for the user's own. */
    int background = 0;
};

/** The error number a hardware fault is reported under, without a sub-code. */
inline constexpr int hardwareFaultErrorNumber = 80;

/**
    Packs an error report: a JSON metadata document (system, device, user, error, e-mail
    headers) and a zip archive of the settings, the state store, the configuration file, the
    logs and the current device's own diagnostic entries. Answers the upload request for the
    service "error-report-service", not yet sent (the caller sends it, waits for it and lets
    the handle release it), or none when the option "error-report-save-local" saved the report
    into a new "Report_" folder of the data folder instead. Throws std::runtime_error when the
    report can go nowhere (the catalogue has no such service, or no folder could be made for
    it), so that no caller takes it for sent. Takes no lock; runs on the caller's thread (it
    blocks while the device gathers its diagnostics), never on a thread the device's commands
    depend on. Throws what HttpServers::createRequest throws for a catalogue entry with an
    unknown method.

    A saved report never replaces an earlier one: when no fresh folder can be made it is not
    saved at all, and the log says so.
*/
HttpRequestHandle LinkoraStatePackager (const ErrorRecord& record);

/** Packs the same report as LinkoraStatePackager and saves it into a new "Report_" folder of
    the data folder, whatever the option says: the copy kept when an upload failed. Answers
    the folder, or none (a default File) when it could not be saved; the log says why. */
juce::File saveLinkoraStateReport (const ErrorRecord& record);

//==============================================================================
// The parts of the report, each usable on its own.

/** Empty without an error number; the number alone without a sub-code; else "45-1". */
juce::String getErrorCodeText (const ErrorRecord& record);

/** The report's e-mail subject: the device's own subject when it has one, else "Device: ",
    the device name (when known) and, with an error code, "; Error#: " and the code. */
juce::String makeReportSubject (const juce::String& deviceSubject, const juce::String& deviceName,
                                const juce::String& errorCodeText);

/** The system object: "osName", "osVersion", "linkoraVersion", "locale", "timezone",
    "defaultWebBrowser". */
Json::Value gatherSystemInfo();

/** Removes, at any depth, every member whose name ends in "pin", "token", "hash", "password"
    or "secret" (letter case, digits and separators ignored: "athlete.1.pin", "accessToken",
    "pin_hash"): a report goes to the maker's support by e-mail and must not carry what signs
    the user in. */
void removeSecrets (Json::Value& value);

/** The files of the report that come from the data folder, in archive order: entry name and
    file. Files that do not exist are left out; the configuration file named by the option
    "config-file" only when it lies inside the data folder (the option can come from a
    downloaded document, which must not pick a file of the user's to send away). */
std::vector<std::pair<juce::String, juce::File>> getReportFiles (const juce::File& dataFolder);

/** How many names a new report folder is tried under before none is made. */
inline constexpr int reportFolderNames = 1000;

/** A new, empty folder "Report_<local time %Y-%m-%d_%H%M.%S>" inside `dataFolder`; when that
    name is taken, the same name with "-2", "-3", ... after it, up to `names` names, without
    waiting. Never answers a folder that already existed, so a report never replaces an
    earlier one: none (a default File) when no fresh folder could be made. */
juce::File makeReportFolder (const juce::File& dataFolder, int names = reportFolderNames);
} // namespace Linkora

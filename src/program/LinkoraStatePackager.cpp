/*
 * Builds an error report from two pieces, a JSON text and a zip, and either places them in an
 * upload request or writes them to a new folder. packReport does the work in a fixed order: it
 * fixes the destination, asks the device, builds the metadata, adds the data folder's files and
 * then delivers. The device and those files share one archive, so it is written out only after
 * both have added to it. The two public entry points at the end differ in who picks the
 * destination and in how failure reaches the caller: one lets exceptions through, the other logs
 * them and answers a default File.
 */
#include "LinkoraStatePackager.h"

#include "core/ConfigFile.h"
#include "core/DataFolder.h"
#include "core/DiagnosticsArchive.h"
#include "core/FileBounds.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ProcessConstants.h"
#include "core/TimeZone.h"
#include "core/VornLocale.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceConfigQueries.h"
#include "devices/DeviceManager.h"
#include "platform/SystemInfo.h"
#include "web/WebServices.h"

#include <json/json.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <stdexcept>

static constexpr const char* kLogSource = "LinkoraStatePackager";

namespace Linkora
{
namespace
{
constexpr const char* serviceName = "error-report-service";
constexpr const char* catalogueGroup = "sd";
constexpr const char* metadataFileName = "error-report-metadata.json";
constexpr const char* archiveFileName = "error-report.zip";
constexpr int fileBufferSize = 16384;

/** The report's files in the data folder, in archive order; the configuration file (named by
    an option) goes after the state store. */
constexpr const char* filesBeforeConfiguration[] = { "linkora.ini", "linkora.dat" };
constexpr const char* filesAfterConfiguration[] = {
    "linkora.log", "linkora.old.log", "dalrit.log", "dalrit.old.log", "kestrow.log", "kestrow.old.log",
    "torvane.log", "torvane.old.log", "torvanese.log", "torvanese.old.log", "zyl.log", "zyl.old.log"
};

/** Adds a report file with its kind's bound: a log longer than that goes in cut to its latest
    lines; any other file (settings, state store, configuration), which is of no use cut, is
    left out. */
void addReportFile (DiagnosticsArchive& archive, const juce::String& name, const juce::File& file)
{
    // The kind is read from the entry name alone: whatever is neither a log nor one of the two
    // fixed names gets the configuration document's bound.
    if (name.endsWith (".log"))
        archive.addFileItem (file, name, FileBounds::reportedLog, VornFileItem::PastBound::endKept);
    else
        archive.addFileItem (file, name, name == "linkora.ini"   ? FileBounds::settings
                                         : name == "linkora.dat" ? FileBounds::stateStore
                                                                 : FileBounds::configurationDocument);
}

/** Replaces `file` with `bytes`; false (and logged) when it could not be written whole. */
bool replaceFile (const juce::File& file, const void* bytes, size_t size)
{
    // JUCE opens an existing file for appending, so without the deletion the new bytes would land
    // after the old ones.
    file.deleteFile();
    juce::FileOutputStream out (file, fileBufferSize);
    // With a size of 0 the file is only created and `bytes` is not read. packReport uses this when
    // it has no archive to save.
    bool written = out.openedOk() && (size == 0 || out.write (bytes, size));
    if (written)
    {
        // A write may only fill the stream's buffer, so a full disk can show up as late as this
        // flush. The status therefore has to be read after it.
        out.flush();
        written = out.getStatus().wasOk();
    }
    if (! written)
        LK_LOG (LogError, "  Could not write %s\n", file.getFullPathName().toRawUTF8());
    return written;
}

/** What the current device tells the report; empty fields without a device. */
struct DeviceReport
{
    // Tells a missing device from one that reported nothing: packReport leaves "device" and
    // "userData" out of the metadata only in the first case.
    bool present = false;
    juce::String name, subject, userName;
    Json::Value device { Json::objectValue }, userData { Json::objectValue };
};

// Fills the report from the current device, which may also add entries of its own to `archive`.
// Without a device the archive stays untouched and the default fields are answered.
DeviceReport gatherDeviceReport (const ErrorRecord& record, DiagnosticsArchive& archive)
{
    DeviceReport report;
    // The manager exists from start-up on; a report made without it (or on a thread that must
    // not create it) simply has no device.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    auto device = manager != nullptr ? manager->getCurrentDevice() : VornObjectPtr<Device>();
    if (device == nullptr)
        return report;

    report.present = true;
    // The configuration's name for the device in the current locale comes first; the class name
    // steps in when there is no configuration or it yields an empty name.
    if (ConfigFile::exists())
        report.name = ConfigFile::getInstance()->getProperName (DeviceConfigQueries (device.get()), VornLocale::getLocaleName());
    if (report.name.isEmpty())
        report.name = textFromOutside (device->getClassName());
    device->gatherDiagnostics (&archive, report.device, report.userData);
    // The device has just filled both objects, so they can be stripped only now, and must be
    // before packReport copies them into the metadata.
    removeSecrets (report.device);
    removeSecrets (report.userData);
    report.subject = device->getHardwareFaultReport (record.errorNumber);
    report.userName = device->getAttributeAsString (Keys::userName);
    return report;
}

/** The key with letters only, lower case: "athlete.1.Pin_Hash" reads "athletepinhash". */
juce::String normaliseKey (const juce::String& key)
{
    // Lower case has to come first, because the filter keeps small letters only: the other way
    // round "Pin_Hash" would shrink to "inash" and no longer match. Digits go too, so "pin2" reads
    // "pin".
    return key.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz");
}
} // namespace

//==============================================================================
juce::String getErrorCodeText (const ErrorRecord& record)
{
    // Only -1 means no number; 0 still gives "0". Without a number the sub-code is ignored. Number
    // 80 gives "80" with sub-code -1 and "80-3" with sub-code 3.
    if (record.errorNumber == -1)
        return {};
    if (record.subCode == -1)
        return juce::String (record.errorNumber);
    return juce::String (record.errorNumber) + "-" + juce::String (record.subCode);
}

juce::String makeReportSubject (const juce::String& deviceSubject, const juce::String& deviceName,
                                const juce::String& errorCodeText)
{
    // The device's subject is taken as it stands; the error code is not added to it.
    if (deviceSubject.isNotEmpty())
        return deviceSubject;
    juce::String subject = "Device: " + deviceName;
    // The name "Band" with the code "80-3" gives "Device: Band; Error#: 80-3"; with both empty the
    // subject is just "Device: ".
    if (errorCodeText.isNotEmpty())
        subject << "; Error#: " << errorCodeText;
    return subject;
}

Json::Value gatherSystemInfo()
{
    Json::Value system (Json::objectValue);
    system["osName"] = Platform::getOperatingSystemName().toStdString();
    system["osVersion"] = Platform::getOperatingSystemRelease().toStdString();
    system["linkoraVersion"] = (ConfigFile::exists() ? ConfigFile::getInstance()->getDisplayedAppVersion()
                                                     : juce::String (applicationVersion)).toStdString();
    system["locale"] = VornLocale::getLocaleName().toStdString();
    system["timezone"] = resolveTimeZoneId().toStdString();
    system["defaultWebBrowser"] = Platform::getDefaultWebBrowser().toStdString();
    return system;
}

void removeSecrets (Json::Value& value)
{
    if (value.isArray())
    {
        for (auto& element : value)
            removeSecrets (element);
        return;
    }
    if (! value.isObject())
        return;
    // getMemberNames answers a copy of the names, so members can be removed from `value` during
    // the loop.
    for (const auto& name : value.getMemberNames())
    {
        const auto key = normaliseKey (juce::String::fromUTF8 (name.c_str()));
        bool secret = false;
        // Only the end of the key counts: "accessToken" matches, while "tokenCount" does not and
        // is searched for nested secrets instead.
        for (const char* ending : { "pin", "token", "hash", "password", "secret" })
            secret = secret || key.endsWith (ending);
        if (secret)
            value.removeMember (name);
        else
            removeSecrets (value[name]);
    }
}

std::vector<std::pair<juce::String, juce::File>> getReportFiles (const juce::File& dataFolder)
{
    std::vector<std::pair<juce::String, juce::File>> files;
    auto addIfFile = [&] (const juce::String& name, const juce::File& file)
    {
        if (file.existsAsFile())
            files.emplace_back (name, file);
    };
    for (const char* name : filesBeforeConfiguration)
        addIfFile (name, dataFolder.getChildFile (name));

    const juce::String configName = Options::getInstance()->getStringOption ("config-file");
    if (configName.isNotEmpty())
    {
        // getChildFile resolves ".." and accepts absolute paths, so the check below has to look at
        // the resolved file: "../notes.json" ends up beside the data folder and is refused.
        const auto config = dataFolder.getChildFile (configName);
        // The entry keeps its subfolder, as in "conf/a.json", with the forward slashes that zip
        // entry names use.
        if (config.isAChildOf (dataFolder))
            addIfFile (config.getRelativePathFrom (dataFolder).replaceCharacter ('\\', '/'), config);
        else
            LK_LOG (LogWarning, "  Configuration file %s lies outside the data folder: not packaged\n", configName.toRawUTF8());
    }

    for (const char* name : filesAfterConfiguration)
        addIfFile (name, dataFolder.getChildFile (name));
    return files;
}

// The folder is made with mode 0700, which gives access to its owner only.
juce::File makeReportFolder (const juce::File& dataFolder, int names)
{
    // A taken name gets a number after it rather than a wait for the next second: the report
    // may be made on the message thread.
    const juce::String stem = "Report_" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H%M.%S");
    // The first try is the bare stem, so `names` = 3 tries the stem, then "-2" and "-3". With
    // `names` below 1 nothing is tried and none is answered.
    for (int number = 1; number <= names; ++number)
    {
        const auto folder = dataFolder.getChildFile (number == 1 ? stem : stem + "-" + juce::String (number));
        // mkdir, not File::createDirectory: it fails for a folder that already exists, so two
        // reports made at once can never both take the same folder.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
            return folder;
        // Only a taken name is worth another number; other failures, such as a missing parent or
        // no permission, would meet the next name as well.
        if (errno != EEXIST)
        {
            LK_LOG (LogError, "  Could not make the report folder %s: %s\n", folder.getFullPathName().toRawUTF8(),
                    juce::String (std::strerror (errno)).toRawUTF8());
            return {};
        }
    }
    LK_LOG (LogError, "  Every report folder name in %s was taken\n", dataFolder.getFullPathName().toRawUTF8());
    return {};
}

//==============================================================================
namespace
{
/** Packs the report; with `saveLocally` into a new report folder (named in `savedIn`), else
    into the upload request it answers. */
HttpRequestHandle packReport (const ErrorRecord& record, bool saveLocally, juce::File& savedIn)
{
    const juce::String errorCode = getErrorCodeText (record);
    const HttpServers servers (catalogueGroup);
    HttpRequestHandle request;
    // For a local save the handle stays empty, which switches off each later step that fills the
    // request. Made this early, a failure in createRequest ends the call before the device is
    // asked for anything.
    if (! saveLocally)
        request = servers.createRequest (serviceName);

    LK_LOG (LogInfo, "Gathering reporting info...\n");
    Json::Value root (Json::objectValue);
    root["appId"] = "linkora";
    root["system"] = gatherSystemInfo();
    LK_LOG (LogInfo, "  Gathered system info\n");

    DiagnosticsArchive archive;
    const DeviceReport device = gatherDeviceReport (record, archive);
    if (device.present)
    {
        root["device"] = device.device;
        root["userData"] = device.userData;
        LK_LOG (LogInfo, "  Gathered device info\n");
    }

    if (errorCode.isNotEmpty())
        root["errorCode"] = errorCode.toStdString();
    root["error"] = Json::Value (Json::objectValue);

    Json::Value headers (Json::objectValue);
    const juce::String to = servers.getErrorReportEmail();
    headers["subject"] = makeReportSubject (device.subject, device.name, errorCode).toStdString();
    headers["to"] = to.toStdString();
    // Without a user name the report's own recipient stands in as the sender.
    headers["from"] = (device.userName.isNotEmpty() ? device.userName : to).toStdString();
    root["emailHeaders"] = headers;

    const juce::String metadata = juce::String::fromUTF8 (Json::StyledWriter().write (root).c_str());
    if (request)
        request->addMetadataPart (metadata);

    LK_LOG (LogInfo, "  Packaging logs and such...\n");
    const juce::File dataFolder (getAppDataDirectory());
    // An empty data directory adds no files here, and further down it rules out a local save.
    if (getAppDataDirectory().isNotEmpty())
        for (const auto& [name, file] : getReportFiles (dataFolder))
            addReportFile (archive, name, file);
    juce::MemoryOutputStream zip;
    bool zipped = false;
    // `zipped` stays false for an empty archive as well as for a failed write. An upload then
    // carries the metadata alone, and a saved report gets an empty zip file.
    if (! archive.isEmpty())
    {
        zipped = archive.write (zip);
        if (! zipped)
            LK_LOG (LogError, "  The archive could not be written: the report goes without it\n");
    }
    LK_LOG (LogInfo, "  Packaging complete\n");

    if (zipped && request)
        request->addBinaryPart (zip.getData(), zip.getDataSize(), archiveFileName);
    if (request)
        request->setHeader ("Accept", "application/json");

    bool saved = false;
    if (saveLocally)
    {
        // A default File stands both for no data directory and for a folder that could not be
        // made.
        const juce::File folder = getAppDataDirectory().isNotEmpty() ? makeReportFolder (dataFolder) : juce::File();
        if (folder == juce::File())
        {
            LK_LOG (LogError, "  No folder for the report: it is not saved\n");
        }
        else
        {
            const auto metadataFile = folder.getChildFile (metadataFileName);
            LK_LOG (LogInfo, "  Saving meta-data to %s\n", metadataFile.getFullPathName().toRawUTF8());
            saved = replaceFile (metadataFile, metadata.toRawUTF8(), metadata.getNumBytesAsUTF8());
            const auto archiveFile = folder.getChildFile (archiveFileName);
            LK_LOG (LogInfo, "  Saving error-report to %s\n", archiveFile.getFullPathName().toRawUTF8());
            // replaceFile stands before `&& saved` so that the archive is tried, and its failure
            // logged, even when the metadata failed. Size 0 keeps bytes left by a failed zip out
            // of the file.
            saved = replaceFile (archiveFile, zip.getData(), zipped ? zip.getDataSize() : 0) && saved;
            // Half a report would pass for a whole one to whoever finds the folder.
            if (! saved)
            {
                LK_LOG (LogError, "  The report could not be saved: %s is removed\n", folder.getFullPathName().toRawUTF8());
                // The folder was newly made by this call, so no earlier report is deleted with it.
                folder.deleteRecursively();
            }
            else
            {
                // Set only once both files are written, so a caller can take a non-default
                // `savedIn` for a whole report.
                savedIn = folder;
            }
        }
    }

    LK_LOG (LogInfo, "  Gathering complete\n");
    // A report that goes nowhere must not pass for one that was sent or saved.
    if (! request && ! saved)
        throw std::runtime_error ("the error report can be neither sent (no service for it) nor saved");
    return request;
}
} // namespace

HttpRequestHandle LinkoraStatePackager (const ErrorRecord& record)
{
    juce::File savedIn;
    // The folder is not passed on: after a local save the caller sees only an empty handle.
    return packReport (record, Options::getInstance()->getBoolOption ("error-report-save-local"), savedIn);
}

juce::File saveLinkoraStateReport (const ErrorRecord& record)
{
    juce::File savedIn;
    try
    {
        // With saving forced the returned handle is empty and can be dropped. When this throws,
        // `savedIn` is still the default File, which then tells the caller that nothing was saved.
        packReport (record, true, savedIn);
    }
    catch (const std::exception& e)
    {
        LK_LOG (LogError, "error report not saved: %s\n", e.what());
    }
    return savedIn;
}
} // namespace Linkora

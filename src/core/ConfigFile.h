#pragma once

// Linkora::ConfigFile: the configuration document.
//
// The document comes from the file named by the option "config-file" (inside the data
// folder), from "config.dat" in the data folder (the last good download) or from the
// built-in copy, the embedded resource "config_xml_obtxt"; between "config.dat" and the
// built-in copy the higher "revision" wins. Its properties override options (source
// OptionSource::ConfigFile). The "Config file Download Thread" fetches a fresh copy once per
// run and swaps it in.
//
// The core does not depend on the web layer: the download goes through a starter that the
// web side registers (setDownloadStarter; ConfigHttpDownload.h holds the one over the HTTP
// worker and the service catalogue). Device queries take a ConfigDevice, which the device
// layer implements over Linkora::Device (devices/DeviceConfigQueries.h).
//
// Where this differs from a plain reading of the document's rules, on purpose:
//  - An installer record with an empty address is never chosen, so an empty address is
//    never answered as the installer URL (it would be joined to the base URL and launched).
//  - A firmware record of one image type does not hide the firmware records of the other
//    types when the list of images for a device is built.
//  - A property "true" or "yes" sets a boolean option to true ("false", "no" and "0" false).
//  - A "config.dat" that holds no record for this version (left by another version of the
//    program) gives way to the built-in copy instead of stopping the program.
//  - A downloaded document is written to "config.dat" through a temporary file, so a
//    failed write never leaves a half-written file in place of a good one.
//  - An installer record may carry the "sha1" and "size" of the installer, "argument" children
//    and a "program" that installs the download; a malformed digest or size matches no file.
//  - An update chain that comes back to a binary already visited ends there.

#include "TimeZone.h"
#include "ConfigDevice.h"
#include "FirmwareImageEntry.h"
#include "SoftwareInstallerEntry.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>

namespace Linkora
{
/** One download attempt of the configuration document. Destroying it releases (cancels) it. */
class ConfigDownload
{
public:
    virtual ~ConfigDownload() = default;
    /** The transfer has ended (any thread). */
    virtual bool isDone() const = 0;
    /** Ended without success (any status other than success). */
    virtual bool hasFailed() const = 0;
    /** The body received. */
    virtual juce::String getResponseText() const = 0;
};

/** Starts one download of the document at the given server path (joined to the catalogue's
    base URL unless absolute); null when no request could be made. */
using ConfigDownloadStarter = std::function<std::unique_ptr<ConfigDownload> (const juce::String& serverPath)>;

class ConfigFile : public juce::Thread
{
public:
    //==============================================================================
    /** The one instance, created on first call (message thread, start-up). Throws
        LinkoraError {93, -1} when no usable document can be built. */
    static ConfigFile* getInstance();
    /** True while an instance exists. */
    static bool exists();
    /** Stops the download thread and deletes the instance (shutdown, tests). */
    static void deleteInstance();

    /** Registers how the download thread fetches the document (start-up, before the
        controller starts the thread); an empty function removes it. */
    static void setDownloadStarter (ConfigDownloadStarter starter);

    ~ConfigFile() override;

    /** The platform word of this program's records and installers, and the host's OS key. */
    static constexpr const char* hostPlatformName = "linux";

    //==============================================================================
    // Download state, read without the lock by the routines that wait for a download.

    /** True while a download attempt is under way, until its document (if good) is in use. */
    bool isDownloading() const noexcept { return m_downloading.load(); }
    /** The millisecond counter when the current (or last) attempt began. */
    juce::uint32 getDownloadStartTime() const noexcept { return m_downloadStartTime.load(); }
    /** True once a good document was downloaded in this run, or when "config-file" named it. */
    bool wasDownloadSuccessful() const noexcept { return m_downloadSuccess.load(); }
    /** True while the document in use is the built-in copy. */
    bool isUsingBuiltIn() const noexcept { return m_usingBuiltIn.load(); }

    /** Where a downloaded document is stored: the data folder + "config.dat". */
    const juce::String& getConfigFilePath() const noexcept { return m_configFilePath; }

    //==============================================================================
    // Document helpers (any thread).

    /** The option "config-file-server-path". */
    static juce::String getConfigFileServerPath();
    /** The integer of the top element's trimmed "revision"; 0 when missing or not a number. */
    static int getRevision (const juce::XmlElement* root);
    /** The "appVersion" record of this program's application for a version text; null when none. */
    static const juce::XmlElement* findApplicationRecord (const juce::XmlElement* root, const juce::String& version);
    /** Sets options from a record's "properties"; a bad property is logged and skipped. */
    static void applyProperties (const juce::XmlElement* record);
    /** The top element's "version", or "version-unknown". */
    static juce::String getDocumentVersion (const juce::XmlElement* root);
    /** A 40-hex-digit text as 20 bytes; empty for anything else. */
    static juce::MemoryBlock parseSha1 (const juce::String& text);

    //==============================================================================
    // Application queries (message thread; each holds the document lock).

    /** The record's "displayedVersion", else the default record's, else the program version. */
    juce::String getDisplayedAppVersion() const;
    /** 0 none, 1 optional, 2 mandatory. `attachedDevice` is the current device, or null. */
    int getSoftwareUpdateInfo (const ConfigDevice* attachedDevice) const;
    /** The installer URL for this system; empty when there is no update or no installer. */
    juce::String getSoftwareUpdateUrl (const ConfigDevice* attachedDevice) const;
    /** The installer record for this system (URL, how to start it, its digest and size); an
        empty URL when there is no update or no installer. */
    SoftwareInstallerEntry getSoftwareInstaller (const ConfigDevice* attachedDevice) const;
    /** The target version's more-info entry in `language`; false when there is none. */
    bool getSoftwareUpdateMoreInfo (const juce::String& language, juce::String& url, juce::String& file) const;
    /** The "creditsUrl" text; empty when none. */
    juce::String getCreditsUrl() const;
    /** The help page for an error pair: the device's own table first, then the record's. */
    juce::String getErrorHelpUrl (const ConfigDevice* device, int code, int subCode) const;
    /** The "helpParam" for the current device's main firmware; empty without a device. */
    juce::String getHelpParam (const ConfigDevice* currentDevice) const;
    /** The first-use image URLs for the device in `language`. */
    juce::StringArray getFirstUsePanels (const ConfigDevice* device, const juce::String& language) const;
    /** The "attaboyUrl" / "ephemerisUrl" of the device's record; empty when none. */
    juce::String getAttaboyUrl (const ConfigDevice* currentDevice) const;
    juce::String getEphemerisUrl (const ConfigDevice* currentDevice) const;
    /** The Olson id that the document's "windowsZones" table maps a zone key name to; empty
        when the table or the name is missing (the key name is matched exactly). */
    juce::String translateTimeZoneKey (const juce::String& keyName) const;
    /** The document's time-zone table (host zone ids to the ids the web service knows). */
    std::optional<std::vector<TimeZoneMapping>> getTimeZoneMappings() const;

    //==============================================================================
    // Device queries (message thread; each holds the document lock).

    /** True when the device's main firmware is supported by the version or default record. */
    bool isDeviceSupported (const ConfigDevice& device) const;
    /** True when the device's firmware cannot run with this operating system. No firmware of
        the families is known to, so it answers false; the window still asks before it
        prepares for a device. */
    bool isFirmwareOsIncompatible (const ConfigDevice&) const { return false; }
    /** The displayed main (and "/net") firmware version; "---" when the main one is empty. */
    juce::String getDisplayedVersionText (const ConfigDevice& device) const;
    juce::String getDisplayedFirmwareVersion (const ConfigDevice& device, const juce::String& binaryType) const;
    /** The device's proper name from its main (or the given) firmware record, in `language`. */
    juce::String getProperName (const ConfigDevice& device, const juce::String& language) const;
    juce::String getProperName (const ConfigDevice& device, const juce::String& binaryType, const juce::String& language) const;
    /** The displayed version of the device's GPS patch; empty when the CRC reads 0. */
    juce::String getDisplayedGpsPatchVersion (const ConfigDevice& device) const;
    /** Every preferred firmware image of the device (escape hatch). False without records. */
    bool getFirmwareImages (const ConfigDevice& device, juce::Array<FirmwareImageEntry>& images) const;
    /** 0 none, 1 optional, 2 required, 3 no usable image; `images` (may be null) gets the
        upgrade paths, emptied whenever the result is 0 or 3. */
    int getFirmwareUpdateStatus (const ConfigDevice& device, juce::Array<FirmwareImageEntry>* images,
                                 const juce::String& language, juce::String* moreInfoUrl, juce::String* moreInfoFile) const;
    /** 0 none, 1 optional, 2 required, with the patch URL, its more-info and its digest. */
    int getGpsPatchInfo (const ConfigDevice& device, const juce::String& language, juce::String& url,
                         juce::String& moreInfoUrl, juce::String& moreInfoFile, juce::MemoryBlock& digest) const;
    /** Writes the attribute values that the device's main firmware record configures. */
    void applyDeviceAttributes (ConfigDevice& device) const;

    /** The binary's first "url" text and its "sha1"; empty text (logged) without one. */
    static juce::String getFirmwareUrl (const juce::XmlElement* binary, juce::String& sha1);

    //==============================================================================
    /** Starts the "Config file Download Thread" (message thread); nothing while it runs. When
        no thread can be had, that is logged and the download fails as a failed attempt does
        (no attempt under way, no success); the next call tries again. False then. */
    bool startDownload();

    /** Downloads until one good document arrives (the "Config file Download Thread"). */
    void run() override;

private:
    ConfigFile();

    // Query helpers; the caller holds m_lock.
    const juce::XmlElement* findRecordChild (const juce::String& name) const;
    const juce::XmlElement* findDeviceRecord (const ConfigDevice* device) const;
    const juce::XmlElement* findSupportedDevice (const ConfigDevice& device) const;
    static bool isSupportedBy (const juce::XmlElement* record, const ConfigDevice& device, const juce::String& type);
    bool addPreferredImage (const ConfigDevice& device, const juce::XmlElement& firmware, const juce::String& type,
                            juce::Array<FirmwareImageEntry>& images) const;
    int getSoftwareUpdateInfoLocked (const ConfigDevice* attachedDevice) const;
    const juce::XmlElement* findSoftwareUpdateTarget() const;

    void installDocument (std::unique_ptr<juce::XmlElement> root, bool applyDefaultFirst);

    juce::String m_configFilePath;
    std::unique_ptr<juce::XmlElement> m_root;
    const juce::XmlElement* m_versionRecord = nullptr;
    const juce::XmlElement* m_defaultRecord = nullptr;
    juce::CriticalSection m_lock;
    std::atomic<juce::uint32> m_downloadStartTime { 0 };
    std::atomic<bool> m_downloading { false };
    std::atomic<bool> m_downloadSuccess { false };
    std::atomic<bool> m_usingBuiltIn { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigFile)
};
} // namespace Linkora

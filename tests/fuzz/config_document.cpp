// The configuration document: as a download answers it (bytes made text by the checked
// conversion, then parsed and checked for this program's records) and, when it holds a
// record of this program, as the document the program runs on: read from the file the
// option "config-file" names, its properties applied, and every query asked for the
// devices the document describes.

#include "FuzzSupport.h"
#include "core/ConfigDevice.h"
#include "core/ConfigFile.h"
#include "core/LinkoraError.h"
#include "core/Options.h"
#include "platform/OutsideText.h"
#include "core/OutsideXml.h"
#include "core/ProcessConstants.h"
#include "core/TimeZone.h"

#include <cstdint>
#include <map>
#include <vector>

using namespace Linkora;

namespace
{
/** A device of a kind the document names, with the firmware versions it lists first. */
class DocumentDevice : public ConfigDevice
{
public:
    // A null record leaves the version table empty, so every image type then reports V1.0. With a
    // record, a firmware type gets the version of its first binary whose internalVersion is not
    // "*". A later firmware element of the same type changes nothing, since emplace keeps the
    // entry already there.
    DocumentDevice (const juce::String& kind, const juce::XmlElement* record, bool charger) : m_kind (kind), m_charger (charger)
    {
        if (record == nullptr)
            return;
        for (auto* firmware : record->getChildWithTagNameIterator ("firmware"))
            for (auto* binary : firmware->getChildWithTagNameIterator ("binary"))
            {
                const auto version = binary->getStringAttribute ("internalVersion");
                if (version != "*")
                {
                    m_versions.emplace (firmware->getStringAttribute ("type"), version);
                    break;
                }
            }
    }

    juce::String getKindName() const override { return m_kind; }
    juce::String getFirmwareVersion (const juce::String& imageType, int) const override
    {
        const auto found = m_versions.find (imageType);
        return found != m_versions.end() ? found->second : juce::String ("V1.0");
    }
    // "main" counts as present even when the document lists no version for it; getFirmwareVersion
    // then falls back to V1.0.
    bool hasImageType (const juce::String& imageType) const override { return imageType == "main" || m_versions.count (imageType) > 0; }
    // The charger flag splits the answers from here on: a charger has no user name, has seen the
    // wizard, has a patch CRC of 0 and reports sensor fields, while other devices answer the
    // opposite.
    juce::String getUserDisplayName() const override { return m_charger ? juce::String() : juce::String ("Runner"); }
    bool hasSeenFirstUseWizard() const override { return m_charger; }
    unsigned int getGpsPatchStatus() const override { return 1; }
    unsigned int getGpsPatchCrc() const override { return m_charger ? 0u : 0x1234u; }
    bool getSensorFields (unsigned int& present, unsigned int& ready) const override
    {
        present = 3;
        ready = 1;
        return m_charger;
    }
    AttributeType getAttributeType (const juce::String& key) const override
    {
        // The cast comes before the remainder because hashCode can be negative: -1 becomes
        // 4294967295, which leaves 3. A key therefore gets the same type, 0 to 6, on every run,
        // and a failing input can be replayed.
        return (AttributeType) ((unsigned) key.hashCode() % 7u);
    }
    // Measuring the text reads it through to its terminator; the setters below drop their values.
    void setTextAttribute (const juce::String&, const juce::String& value) override { (void) value.getNumBytesAsUTF8(); }
    void setBooleanAttribute (const juce::String&, bool) override {}
    void setSignedAttribute (const juce::String&, int) override {}
    void setUnsignedAttribute (const juce::String&, unsigned int) override {}
    void setRealAttribute (const juce::String&, double) override {}

private:
    juce::String m_kind;
    bool m_charger;
    std::map<juce::String, juce::String> m_versions;
};

/** The devices the document describes (a few), and one it does not know. */
std::vector<DocumentDevice> devicesOf (const juce::XmlElement& root)
{
    std::vector<DocumentDevice> devices;
    if (const auto* list = root.getChildByName ("devices"))
        for (auto* record : list->getChildWithTagNameIterator ("device"))
        {
            // Bounds the work one document can cause: of six device records the first four are
            // used, and the unknown device added after the loop makes five.
            if (devices.size() >= 4)
                break;
            const auto kind = record->getStringAttribute ("id");
            devices.emplace_back (kind, record, kind.contains (zylDeviceType));
        }
    devices.emplace_back ("com.vorn.unknown.unknown", nullptr, false);
    return devices;
}

void askEveryQuery (const ConfigFile& config, DocumentDevice& device)
{
    for (const char* language : { "en", "de" })
    {
        (void) config.getProperName (device, language);
        (void) config.getProperName (device, firmwareTypeNet, language);
        (void) config.getFirstUsePanels (&device, language);
        // Declared inside the loop, so the second language starts with an empty list and empty
        // texts instead of the first one's answers.
        juce::Array<FirmwareImageEntry> images;
        juce::String url, moreInfoUrl, moreInfoFile;
        (void) config.getFirmwareUpdateStatus (device, &images, language, &moreInfoUrl, &moreInfoFile);
        juce::MemoryBlock digest;
        (void) config.getGpsPatchInfo (device, language, url, moreInfoUrl, moreInfoFile, digest);
    }
    (void) config.isDeviceSupported (device);
    (void) config.getDisplayedVersionText (device);
    (void) config.getDisplayedFirmwareVersion (device, firmwareTypeSensor);
    (void) config.getDisplayedGpsPatchVersion (device);
    juce::Array<FirmwareImageEntry> all;
    (void) config.getFirmwareImages (device, all);
    (void) config.getSoftwareUpdateInfo (&device);
    (void) config.getSoftwareUpdateUrl (&device);
    (void) config.getErrorHelpUrl (&device, 45, 1);
    (void) config.getHelpParam (&device);
    (void) config.getAttaboyUrl (&device);
    (void) config.getEphemerisUrl (&device);
    // The device's setters store nothing, so applying the attributes leaves its answers to the
    // queries unchanged.
    config.applyDeviceAttributes (device);
}

void askDocumentQueries (const ConfigFile& config)
{
    (void) config.getDisplayedAppVersion();
    (void) config.getSoftwareUpdateInfo (nullptr);
    (void) config.getSoftwareUpdateUrl (nullptr);
    juce::String url, file;
    (void) config.getSoftwareUpdateMoreInfo ("en", url, file);
    (void) config.getCreditsUrl();
    (void) config.getErrorHelpUrl (nullptr, 52, 3);
    (void) config.translateTimeZoneKey ("W. Europe Standard Time");
    // The lookup needs an actual mapping object, so it is skipped when the document yields none.
    if (const auto mappings = config.getTimeZoneMappings())
        (void) translateTimeZoneId ("Europe/Berlin", *mappings);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzz::useScratchDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Drops the options left by the previous input, among them the "config-file" set further down,
    // so that a result depends on this input alone.
    Options::deleteInstance();

    // The download's checks.
    const auto root = parseOutsideXml (textFromOutside (reinterpret_cast<const char*> (data), size));
    if (root == nullptr)
        return 0;
    (void) ConfigFile::getRevision (root.get());
    (void) ConfigFile::getDocumentVersion (root.get());
    const auto* versionRecord = ConfigFile::findApplicationRecord (root.get(), applicationVersion);
    const auto* defaultRecord = ConfigFile::findApplicationRecord (root.get(), "*");
    // One record is enough to go on. A document with only a "*" record leaves versionRecord null,
    // and applyProperties is then called with that null pointer.
    if (versionRecord == nullptr && defaultRecord == nullptr)
        return 0;   // the download would refuse it
    ConfigFile::applyProperties (versionRecord);
    ConfigFile::applyProperties (defaultRecord);
    (void) readTimeZoneMappings (root.get());

    // The document the program runs on, read from its file.
    const auto file = Fuzz::useScratchDataFolder().getChildFile ("fuzz-config.xml");
    // Writes the original bytes, not the parsed tree, so the program's own reading of the file
    // starts from the raw input.
    if (! Fuzz::writeDataFile (file.getFileName(), data, size))
        return 0;
    // The option must be set and the old instance deleted before getInstance is called below, so
    // that the configuration is built from this input's file.
    Options::getInstance()->setStringOption ("config-file", file.getFullPathName(), OptionSource::CommandLine);
    ConfigFile::deleteInstance();
    try
    {
        const auto* config = ConfigFile::getInstance();
        askDocumentQueries (*config);
        // The devices come from the tree parsed for the download's checks, while the answers come
        // from the configuration read from the file. Both stem from the same bytes.
        for (auto& device : devicesOf (*root))
            askEveryQuery (*config, device);
    }
    catch (const LinkoraError&)
    {
        // A document the program refuses at start: it says so and ends.
    }
    // Reached after a refusal as well as after a full run, so no configuration outlives its input.
    // The config pointer is out of scope by now.
    ConfigFile::deleteInstance();
    return 0;
}

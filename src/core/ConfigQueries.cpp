// The read operations of Linkora::ConfigFile: what the rest of the program asks of the
// configuration document. Each takes the document lock for its whole run and never
// changes the document.

#include "ConfigFile.h"
#include "TimeZone.h"
#include "Log.h"
#include "Options.h"
#include "ProcessConstants.h"

// Answers questions about the application, its updates and attached devices by walking an XML
// tree. Application queries mostly try m_versionRecord first and m_defaultRecord second. Device
// queries find the record under "devices" whose id is the device's kind, then go down through a
// "firmware" element to a "binary" one. A binary with internalVersion "*" serves as the fallback
// for versions without their own entry, and "updateToVersion" children link one version to the
// next. The element pointers passed between the helpers point into the tree, so they may be used
// only while m_lock is held; strings are copied out for the caller.
static constexpr const char* kLogSource = "ConfigFile";

namespace Linkora
{
namespace
{
using Xml = juce::XmlElement;

/** At most this many binaries are followed along one firmware update chain. */
constexpr int maxChainLength = 6;

// Ignores case, so "EN" matches "en". An element without "lang" reads as an empty string and
// therefore matches only an empty language.
bool langIs (const Xml& element, const juce::String& language)
{
    return element.getStringAttribute ("lang").equalsIgnoreCase (language);
}

// Both tag spellings count as the same kind of entry, so a document may use either or mix them.
bool isMoreInfo (const Xml& element)
{
    return element.hasTagName ("moreInfo") || element.hasTagName ("moreInfoUrl");
}

/** Rule A: the first more-info child whose "lang" is the language or "default". */
const Xml* chooseMoreInfo (const Xml* parent, const juce::String& language)
{
    // Accepting null lets callers pass the result of a failed lookup straight in; the other
    // choosers and most finders here do the same.
    if (parent == nullptr)
        return nullptr;
    // Document order alone decides. With a "default" child ahead of a "de" child, a request for
    // "de" gets the default one, which is where this differs from chooseLanguageFirst.
    for (auto* child : parent->getChildIterator())
        if (isMoreInfo (*child) && (langIs (*child, language) || langIs (*child, "default")))
            return child;
    return nullptr;
}

// Leaves both outputs as they were when nothing matches, so callers must set them beforehand if
// they need a known value. A null pointer means that the output is not wanted. On a match, a
// missing attribute gives an empty string.
void fillMoreInfo (const Xml* parent, const juce::String& language, juce::String* url, juce::String* file)
{
    if (const auto* info = chooseMoreInfo (parent, language))
    {
        if (url != nullptr)
            *url = info->getStringAttribute ("url");
        if (file != nullptr)
            *file = info->getStringAttribute ("file");
    }
}

/** Rule B: the first child (of the tag, or any) in the language, else the last "default" one. */
const Xml* chooseLanguageFirst (const Xml* parent, const juce::String& language, const char* tagName = nullptr)
{
    if (parent == nullptr)
        return nullptr;
    const Xml* fallback = nullptr;
    // The whole list may have to be read, because an exact match can follow a default. For the
    // children default A, default B, de C, a request for "de" gives C and a request for "fr" gives
    // B.
    for (auto* child : parent->getChildIterator())
    {
        // Without a tag name any child can win, so such a caller has to check the tag of the
        // result itself, as getFirstUsePanels does.
        if (tagName != nullptr && ! child->hasTagName (tagName))
            continue;
        if (langIs (*child, language))
            return child;
        if (langIs (*child, "default"))
            fallback = child;
    }
    return fallback;
}

// The comparison is exact, including case. A missing attribute reads as empty, so an empty value
// matches the first child that lacks the attribute.
const Xml* findChildWithAttribute (const Xml* parent, const char* tagName, const char* attribute, const juce::String& value)
{
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildWithTagNameIterator (tagName))
        if (child->getStringAttribute (attribute) == value)
            return child;
    return nullptr;
}

// The first "firmware" child of the type wins, ignoring case; later ones of the same type are not
// looked at.
const Xml* findFirmware (const Xml* deviceRecord, const juce::String& type)
{
    if (deviceRecord == nullptr)
        return nullptr;
    for (auto* firmware : deviceRecord->getChildWithTagNameIterator ("firmware"))
        if (firmware->getStringAttribute ("type").equalsIgnoreCase (type))
            return firmware;
    return nullptr;
}

// "*" is compared literally here and is no wildcard. Callers that want the fallback binary have to
// ask a second time with "*".
const Xml* findBinary (const Xml* firmware, const juce::String& version)
{
    return findChildWithAttribute (firmware, "binary", "internalVersion", version);
}

/** The "helpUrl" of an "errorHelpUrls" table for an error pair (see getErrorHelpUrl). */
juce::String lookUpHelpUrl (const Xml* table, int code, int subCode)
{
    if (table == nullptr)
        return {};
    // Codes are compared as decimal text, so an entry written "007" does not match code 7.
    const juce::String codeText (code), subCodeText (subCode);
    const Xml* kept = nullptr;
    // An entry with the matching subcode wins at once, wherever it stands; otherwise the last
    // entry without a subcode is used. With 5 -> A and 5/2 -> B in the table, the pair 5/2 gives
    // B, 5/9 gives A and 6/2 gives an empty string.
    for (auto* entry : table->getChildWithTagNameIterator ("helpUrl"))
    {
        if (! entry->getStringAttribute ("code").equalsIgnoreCase (codeText))
            continue;
        // Presence is tested, not content: an entry with an empty subcode attribute is no general
        // entry for its code.
        if (! entry->hasAttribute ("subcode"))
            kept = entry;
        else if (entry->getStringAttribute ("subcode").equalsIgnoreCase (subCodeText))
            return entry->getAllSubText().trim();
    }
    return kept != nullptr ? kept->getAllSubText().trim() : juce::String();
}

/** Depth first; a table that answers nothing ends the search of its own subtree. */
juce::String searchHelpUrl (const Xml& element, int code, int subCode)
{
    if (element.getTagName().equalsIgnoreCase ("errorHelpUrls"))
        return lookUpHelpUrl (&element, code, subCode);
    for (auto* child : element.getChildIterator())
    {
        const juce::String found = searchHelpUrl (*child, code, subCode);
        // An empty answer means "not found", so the search goes on with the next sibling, and a
        // table elsewhere in the tree can still answer.
        if (found.isNotEmpty())
            return found;
    }
    return {};
}

/** A firmware version that tells nothing about the image the device holds. */
bool isUnusableVersion (const juce::String& version)
{
    // For example "0.0", "B12" and "2.255" are unusable, while "2.25" and "0.1" are usable.
    // getFirmwareUpdateStatus treats an unusable version as a missing image.
    return version == "-1" || version.isEmpty() || version.startsWithIgnoreCase ("b") || version == "0.0"
           || version.endsWithIgnoreCase (".255");
}

/** The versions that a record lists for a device kind and binary type. */
juce::StringArray listSupportedVersions (const Xml* record, const juce::String& kind, const juce::String& type)
{
    juce::StringArray versions;
    if (record == nullptr)
        return versions;
    // Versions are gathered from each entry with the device's id, not just the first, and
    // duplicates stay in. A "*" is returned as it stands, so callers must test for it as well as
    // for the version they have.
    for (auto* supported : record->getChildWithTagNameIterator ("supportedDevice"))
    {
        if (! supported->getStringAttribute ("id").equalsIgnoreCase (kind))
            continue;
        for (auto* version : supported->getChildWithTagNameIterator ("supportedVersion"))
            if (version->getStringAttribute ("type") == type && version->getStringAttribute ("internalVersion").isNotEmpty())
                versions.add (version->getStringAttribute ("internalVersion"));
    }
    return versions;
}

/** The "preferredVersion" of the first supported version of that type in a record. */
juce::String findPreferredVersion (const Xml* record, const juce::String& kind, const juce::String& type)
{
    if (record == nullptr)
        return {};
    for (auto* supported : record->getChildWithTagNameIterator ("supportedDevice"))
    {
        if (! supported->getStringAttribute ("id").equalsIgnoreCase (kind))
            continue;
        // The first entry of the type decides even when its preferredVersion is empty; the caller
        // then turns to its other record. If this device entry has no version of the type, the
        // search continues with the next entry of the same id.
        for (auto* version : supported->getChildWithTagNameIterator ("supportedVersion"))
            if (version->getStringAttribute ("type").equalsIgnoreCase (type))
                return version->getStringAttribute ("preferredVersion");
    }
    return {};
}

// The record must not be null here, unlike in findFirmware and findBinary; both callers check it
// first.
const Xml* findGpsPatch (const Xml* deviceRecord, const juce::String& crc)
{
    for (auto* patch : deviceRecord->getChildWithTagNameIterator ("gpsPatch"))
    {
        // Skipping these entries also keeps an element without a CRC from matching an empty search
        // text.
        if (! patch->hasAttribute ("crc"))
        {
            LK_LOG (LogWarning, "Expected gpsPatch XML element to have crc attribute!\n");
            continue;
        }
        if (patch->getStringAttribute ("crc") == crc)
            return patch;
    }
    return nullptr;
}

void applyAttributes (const Xml* binary, ConfigDevice& device)
{
    if (binary == nullptr)
        return;
    // Attributes are applied in document order, so when a key occurs twice the later value is set
    // last.
    for (auto* attribute : binary->getChildWithTagNameIterator ("attribute"))
    {
        const juce::String key = attribute->getStringAttribute ("key");
        if (key.isEmpty())
            continue;
        const juce::String value = attribute->getAllSubText();
        // The device, not the document, decides the type of a key; the text is converted to suit
        // it. Keys of a binary or unknown type are logged and leave the device unchanged.
        switch (device.getAttributeType (key))
        {
            case ConfigDevice::AttributeType::text:            device.setTextAttribute (key, value); break;
            // Booleans are written as numbers: "0" is false and "1" is true. Text that does not
            // start with a number reads as 0.
            case ConfigDevice::AttributeType::boolean:         device.setBooleanAttribute (key, value.getIntValue() != 0); break;
            case ConfigDevice::AttributeType::signedInteger:   device.setSignedAttribute (key, value.getIntValue()); break;
            // Read as 64 bits first, because the upper half of the unsigned range does not fit a
            // signed int: 4000000000 survives this way.
            case ConfigDevice::AttributeType::unsignedInteger: device.setUnsignedAttribute (key, (unsigned int) value.getLargeIntValue()); break;
            case ConfigDevice::AttributeType::real:            device.setRealAttribute (key, parseDoubleC (value)); break;
            case ConfigDevice::AttributeType::binary:
                LK_LOG (LogWarning, "unsupported device attribute types in config file for %s\n", key.toRawUTF8());
                break;
            case ConfigDevice::AttributeType::other:
            default:
                LK_LOG (LogError, "unknown device attribute type for %s\n", key.toRawUTF8());
                break;
        }
    }
}
} // namespace

//==============================================================================
// Helpers (the caller holds m_lock)

const juce::XmlElement* ConfigFile::findRecordChild (const juce::String& name) const
{
    // The fallback works per child, not per record: a version record that lacks this child still
    // lets the default record supply it. A child that is present but empty counts as found and
    // hides the default one.
    if (m_versionRecord != nullptr)
        if (auto* child = m_versionRecord->getChildByName (name))
            return child;
    return m_defaultRecord != nullptr ? m_defaultRecord->getChildByName (name) : nullptr;
}

// Returns the first "device" element whose id equals the device's kind, ignoring case. A null
// device is logged and leads to null, so callers may pass one on, but those that regard it as
// normal should test first to avoid the error entry.
const juce::XmlElement* ConfigFile::findDeviceRecord (const ConfigDevice* device) const
{
    juce::String kind;
    if (device == nullptr)
        LK_LOG (LogError, "Device Manager returned NULL device\n");
    else
        kind = device->getKindName();

    if (m_root == nullptr)
    {
        LK_LOG (LogError, "Full config file Missing!\n");
        return nullptr;
    }
    const auto* devices = m_root->getChildByName ("devices");
    if (devices == nullptr)
    {
        LK_LOG (LogError, "Devices XML not found in config file\n");
        return nullptr;
    }
    // Malformed children are logged and passed over, so one bad entry does not hide the good ones
    // after it.
    for (auto* child : devices->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("device"))
        {
            LK_LOG (LogWarning, "Expected 'device' Tag in XML, got: %s\n", child->getTagName().toRawUTF8());
            continue;
        }
        if (! child->hasAttribute ("id"))
        {
            LK_LOG (LogWarning, "Expected Device XML to have id tag; it didn't");
            continue;
        }
        // Without a device there is no kind, and no record belongs to it.
        if (kind.isNotEmpty() && child->getStringAttribute ("id").equalsIgnoreCase (kind))
            return child;
    }
    return nullptr;
}

// An entry in the version record hides the default record's entry for the same kind completely;
// the two are not merged.
const juce::XmlElement* ConfigFile::findSupportedDevice (const ConfigDevice& device) const
{
    const juce::String kind = device.getKindName();
    for (const auto* record : { m_versionRecord, m_defaultRecord })
    {
        if (record == nullptr)
            continue;
        for (auto* supported : record->getChildWithTagNameIterator ("supportedDevice"))
            if (supported->getStringAttribute ("id").equalsIgnoreCase (kind))
                return supported;
    }
    return nullptr;
}

// Tells whether one application record accepts the firmware now on the device. Without a record
// the answer is false, even for an unknown version, so a missing record cannot vouch for a device.
bool ConfigFile::isSupportedBy (const juce::XmlElement* record, const ConfigDevice& device, const juce::String& type)
{
    if (record == nullptr)
        return false;
    const juce::String version = device.getFirmwareVersion (type, -1);
    // With no version to compare, any existing record accepts the device, whether or not it lists
    // the kind at all.
    if (version == "-1" || version.isEmpty() || version.startsWith ("B"))
        return true;
    const auto versions = listSupportedVersions (record, device.getKindName(), type);
    // A listed "*" accepts every version. With 3.0 and 3.1 listed, 3.1 passes and 3.2 does not.
    return versions.contains (version) || versions.contains ("*");
}

// Appends the image of the preferred version of this type. It returns false and leaves the array
// alone if there is no preferred version, no binary for it or no URL; getFirmwareUpdateStatus then
// gives up with 0 or 3.
bool ConfigFile::addPreferredImage (const ConfigDevice& device, const juce::XmlElement& firmware, const juce::String& type,
                                    juce::Array<FirmwareImageEntry>& images) const
{
    juce::String preferred = findPreferredVersion (m_versionRecord, device.getKindName(), type);
    if (preferred.isEmpty())
        preferred = findPreferredVersion (m_defaultRecord, device.getKindName(), type);
    if (preferred.isEmpty())
        return false;
    // The preferred version must have its own binary. There is no second try with "*", as that
    // entry describes versions the document does not name.
    const auto* binary = findBinary (&firmware, preferred);
    if (binary == nullptr)
        return false;
    juce::String sha1;
    const juce::String url = getFirmwareUrl (binary, sha1);
    if (url.isEmpty())
        return false;
    images.add ({ type, url, parseSha1 (sha1) });
    return true;
}

// Resolves the update link to the application record it names. Null covers a missing link as well
// as an empty target.
const juce::XmlElement* ConfigFile::findSoftwareUpdateTarget() const
{
    const auto* update = findRecordChild ("updateToVersion");
    if (update == nullptr)
        return nullptr;
    const juce::String target = update->getStringAttribute ("targetVersion");
    return target.isEmpty() ? nullptr : findApplicationRecord (m_root.get(), target);
}

// An empty result stands for "no usable address". The digest text is written only if a "url" child
// exists, so callers start with an empty string.
juce::String ConfigFile::getFirmwareUrl (const juce::XmlElement* binary, juce::String& sha1)
{
    if (binary == nullptr)
    {
        LK_LOG (LogError, "Null XML given to %s...\n", "Linkora::ConfigFile::getFirmwareUrl");
        return {};
    }
    const auto* url = binary->getChildByName ("url");
    if (url == nullptr)
    {
        LK_LOG (LogWarning, "fwBinaryUrl element missing from config file deviceVersion\n");
        return {};
    }
    sha1 = url->getStringAttribute ("sha1");
    return url->getAllSubText().trim();
}

//==============================================================================
// Application queries

juce::String ConfigFile::getDisplayedAppVersion() const
{
    const juce::ScopedLock sl (m_lock);
    // An empty displayedVersion counts as missing and lets the next record answer; the version
    // built into the program is the last resort.
    for (const auto* record : { m_versionRecord, m_defaultRecord })
        if (record != nullptr && record->getStringAttribute ("displayedVersion").isNotEmpty())
            return record->getStringAttribute ("displayedVersion");
    return applicationVersion;
}

int ConfigFile::getSoftwareUpdateInfo (const ConfigDevice* attachedDevice) const
{
    const juce::ScopedLock sl (m_lock);
    // The work sits in a separate method so that getSoftwareInstaller can run it under the lock it
    // already holds, and decide and read from the same state of the document.
    return getSoftwareUpdateInfoLocked (attachedDevice);
}

// Returns 0 for no update, 1 for an optional one and 2 for a required one. The caller must hold
// m_lock.
int ConfigFile::getSoftwareUpdateInfoLocked (const ConfigDevice* attachedDevice) const
{
    // Just one record is consulted: if a version record exists, a link in the default record does
    // not count. When the result is not 0, findSoftwareUpdateTarget therefore starts from the same
    // link.
    const auto* record = m_versionRecord != nullptr ? m_versionRecord : m_defaultRecord;
    const auto* update = record != nullptr ? record->getChildByName ("updateToVersion") : nullptr;
    if (update == nullptr)
        return 0;
    const juce::String target = update->getStringAttribute ("targetVersion");
    const juce::String type = update->getStringAttribute ("type");
    if (type == softwareUpdateMandatory)
        return 2;
    // Raises any other type, even an empty one, to required when neither current record accepts
    // the device's main firmware but the target does. For example, with a device on 3.1, current
    // records listing only 3.0 and a target listing 3.1, the result is 2. This has to come before
    // the test for optional, which would otherwise return 1.
    if (attachedDevice != nullptr
        && ! (isSupportedBy (m_versionRecord, *attachedDevice, firmwareTypeMain)
              || isSupportedBy (m_defaultRecord, *attachedDevice, firmwareTypeMain))
        && isSupportedBy (findApplicationRecord (m_root.get(), target), *attachedDevice, firmwareTypeMain))
        return 2;  // the new version is needed to support the device
    if (type == softwareUpdateOptional)
        return 1;
    // A type that is present but unknown is offered as optional rather than dropped; a link
    // without a type offers nothing.
    if (type.isNotEmpty())
    {
        LK_LOG (LogError, "Unrecognized Update Type for software upate\n");
        return 1;
    }
    return 0;
}

juce::String ConfigFile::getSoftwareUpdateUrl (const ConfigDevice* attachedDevice) const
{
    // The lock is taken inside the call. The result is empty when there is no update or no
    // matching installer.
    return getSoftwareInstaller (attachedDevice).url;
}

// Finds the installer of the update target for this platform; the first acceptable entry in
// document order wins. An entry with an empty url means that there is nothing to install.
SoftwareInstallerEntry ConfigFile::getSoftwareInstaller (const ConfigDevice* attachedDevice) const
{
    const juce::ScopedLock sl (m_lock);
    SoftwareInstallerEntry entry;
    // Tested first so that an installer is reported only when getSoftwareUpdateInfo reports an
    // update for the same device.
    if (getSoftwareUpdateInfoLocked (attachedDevice) == 0)
        return entry;
    const auto* target = findSoftwareUpdateTarget();
    const auto* installers = target != nullptr ? target->getChildByName ("installers") : nullptr;
    if (installers == nullptr)
        return entry;
    for (auto* installer : installers->getChildWithTagNameIterator ("installerUrl"))
    {
        if (installer->getStringAttribute ("platform") != hostPlatformName)
            continue;
        // An entry without an address is no installer: it would be joined to the base URL.
        const juce::String url = installer->getStringAttribute ("url").trim();
        if (url.isEmpty())
            continue;
        const juce::String version = installer->getStringAttribute ("version");
        if (version != hostPlatformName && version != "default")
            continue;

        entry.url = url;
        entry.program = installer->getStringAttribute ("program").trim();
        // Arguments keep their document order and their exact text; unlike the address and program
        // they are not trimmed.
        for (auto* argument : installer->getChildWithTagNameIterator ("argument"))
            entry.arguments.add (argument->getAllSubText());
        const juce::String sha1 = installer->getStringAttribute ("sha1").trim();
        // Records that the document names a digest, whatever parseSha1 makes of the text, so the
        // caller can tell an absent digest from one that is present but unreadable.
        entry.hasDigest = sha1.isNotEmpty();
        entry.digest = parseSha1 (sha1);
        const juce::String size = installer->getStringAttribute ("size").trim();
        entry.hasSize = size.isNotEmpty();
        // At most 18 digits are accepted, which always fit a signed 64-bit number. "1048576" gives
        // that size, while "12a" gives -1 with hasSize true, so a malformed size differs from a
        // missing one, which is -1 with hasSize false.
        entry.size = entry.hasSize && size.containsOnly ("0123456789") && size.length() < 19 ? size.getLargeIntValue() : -1;
        return entry;
    }
    return entry;
}

bool ConfigFile::getSoftwareUpdateMoreInfo (const juce::String& language, juce::String& url, juce::String& file) const
{
    const juce::ScopedLock sl (m_lock);
    // The update type is not consulted, so this can answer even when getSoftwareUpdateInfo returns
    // 0. A missing target yields no info, and then both outputs stay untouched.
    const auto* info = chooseMoreInfo (findSoftwareUpdateTarget(), language);
    if (info == nullptr)
        return false;
    url = info->getStringAttribute ("url");
    file = info->getStringAttribute ("file");
    return true;
}

juce::String ConfigFile::getCreditsUrl() const
{
    const juce::ScopedLock sl (m_lock);
    // An empty "creditsUrl" in the version record gives an empty result; the default record is
    // used only when the element is absent.
    const auto* credits = findRecordChild ("creditsUrl");
    return credits != nullptr ? credits->getAllSubText().trim() : juce::String();
}

juce::String ConfigFile::getErrorHelpUrl (const ConfigDevice* device, int code, int subCode) const
{
    const juce::ScopedLock sl (m_lock);
    juce::String url;
    // The device's own table goes first. The null test keeps findDeviceRecord from logging an
    // error when no device is attached.
    if (device != nullptr)
        if (const auto* record = findDeviceRecord (device))
            url = lookUpHelpUrl (record->getChildByName ("errorHelpUrls"), code, subCode);
    // Reached both when the device has no table and when its table has no match for the pair.
    if (url.isEmpty())
        url = lookUpHelpUrl (findRecordChild ("errorHelpUrls"), code, subCode);
    // With this option on, the whole document is searched as a last step, so the address may come
    // from the table of a different device.
    if (url.isEmpty() && m_root != nullptr && Options::getInstance()->getBoolOption ("cycleThroughAlertBoxesOnStartup"))
        url = searchHelpUrl (*m_root, code, subCode);
    return url;
}

juce::String ConfigFile::getHelpParam (const ConfigDevice* currentDevice) const
{
    if (currentDevice == nullptr)
        return {};
    const juce::ScopedLock sl (m_lock);
    const juce::String kind = currentDevice->getKindName();
    const juce::String version = currentDevice->getFirmwareVersion (firmwareTypeMain, -1);
    // The default record is asked whenever the version record gives no non-empty parameter,
    // including when it has a matching entry without one.
    for (const auto* record : { m_versionRecord, m_defaultRecord })
    {
        if (record == nullptr)
            continue;
        juce::String param;
        for (auto* supported : record->getChildWithTagNameIterator ("supportedDevice"))
        {
            if (! supported->getStringAttribute ("id").equalsIgnoreCase (kind))
                continue;
            const Xml* match = nullptr;
            for (auto* entry : supported->getChildWithTagNameIterator ("supportedVersion"))
            {
                const juce::String v = entry->getStringAttribute ("internalVersion");
                // Exact version and "*" rank equally, so the first of them in the document wins: a
                // "*" placed ahead of the device's own version hides it.
                if (v.equalsIgnoreCase (version) || v == "*")
                {
                    match = entry;
                    break;
                }
            }
            if (match != nullptr)
            {
                param = match->getStringAttribute ("helpParam");
                // Stops at the first device entry with a match, even if its parameter is empty;
                // later entries of the same id are not tried.
                break;
            }
        }
        if (param.isNotEmpty())
            return param;
    }
    return {};
}

juce::StringArray ConfigFile::getFirstUsePanels (const ConfigDevice* device, const juce::String& language) const
{
    juce::StringArray urls;
    // A device that already has a user display name gets no panels, whatever the document holds.
    if (device == nullptr || device->getUserDisplayName().isNotEmpty())
        return urls;
    const int state = device->hasSeenFirstUseWizard() ? 1 : 0;

    const juce::ScopedLock sl (m_lock);
    const auto* supported = findSupportedDevice (*device);
    // The sequence comes from the one entry findSupportedDevice picks. If the version record lists
    // the device without a sequence, the default record's sequence is not used.
    const auto* sequence = supported != nullptr ? supported->getChildByName ("firstUseSequence") : nullptr;
    if (sequence == nullptr)
    {
        LK_LOG (LogError, "Error generating list of first use screens: %s\n", "First Use Sequence Can't Be found");
        return urls;
    }

    const juce::String version = device->getFirmwareVersion (firmwareTypeMain, -1);
    // A panel must pass the checks on tag, attributes, type and version before its image is
    // chosen. A malformed panel is logged and skipped, so the rest still appear, in document
    // order.
    for (auto* panel : sequence->getChildIterator())
    {
        if (! panel->getTagName().equalsIgnoreCase ("panel"))
        {
            LK_LOG (LogWarning, "Expected panel tag had tag name %s\n", panel->getTagName().toRawUTF8());
            continue;
        }
        if (! panel->hasAttribute ("internalVersion"))
        {
            LK_LOG (LogWarning, "Panel tag has no internalVersion tag\n");
            continue;
        }
        if (! panel->hasAttribute ("type"))
        {
            LK_LOG (LogWarning, "Panel tag has no type attribute\n");
            continue;
        }
        const juce::String type = panel->getStringAttribute ("type");
        const bool firstUse = type.equalsIgnoreCase ("deviceFirstUse");
        if (! firstUse && ! type.equalsIgnoreCase ("unregistered"))
        {
            LK_LOG (LogWarning, "Panel tag has invalid type attribute: %s\n", type.toRawUTF8());
            continue;
        }
        // A device that has been through the wizard loses its "deviceFirstUse" panels but keeps
        // the "unregistered" ones.
        if (firstUse && state != 0)
            continue;
        const juce::String panelVersion = panel->getStringAttribute ("internalVersion");
        // A panel applies to every version with "default", or to exactly one; "*" has no special
        // meaning here.
        if (panelVersion != "default" && panelVersion != version)
            continue;

        // The language is chosen among all children before the tag is checked. A child of another
        // tag that wins on language therefore costs the panel its image, even if a proper one
        // follows.
        const auto* image = chooseLanguageFirst (panel, language);
        if (image == nullptr)
            LK_LOG (LogWarning, "Could not find appropriate or default language for FU screen\n");
        else if (! image->hasTagName ("image"))
            LK_LOG (LogWarning, "Expected image tag, but got: %s\n", image->getTagName().toRawUTF8());
        else if (! image->hasAttribute ("url"))
            LK_LOG (LogWarning, "First use screen image element has no URL attribute!\n");
        else
            urls.add (image->getStringAttribute ("url"));
    }
    return urls;
}

juce::String ConfigFile::getAttaboyUrl (const ConfigDevice* currentDevice) const
{
    const juce::ScopedLock sl (m_lock);
    // A null device is allowed: it is logged and the result is empty. Only the device record is
    // read, with no fallback to the application records.
    const auto* record = findDeviceRecord (currentDevice);
    const auto* url = record != nullptr ? record->getChildByName ("attaboyUrl") : nullptr;
    return url != nullptr ? url->getAllSubText().trim() : juce::String();
}

juce::String ConfigFile::getEphemerisUrl (const ConfigDevice* currentDevice) const
{
    const juce::ScopedLock sl (m_lock);
    // Handled like getAttaboyUrl: a null device, a missing record or a missing element each give
    // an empty string.
    const auto* record = findDeviceRecord (currentDevice);
    const auto* url = record != nullptr ? record->getChildByName ("ephemerisUrl") : nullptr;
    return url != nullptr ? url->getAllSubText().trim() : juce::String();
}

juce::String ConfigFile::translateTimeZoneKey (const juce::String& keyName) const
{
    const juce::ScopedLock sl (m_lock);
    const auto* zones = m_root != nullptr ? m_root->getChildByName ("windowsZones") : nullptr;
    const auto* table = zones != nullptr ? zones->getChildByName ("mapTimezones") : nullptr;
    if (table == nullptr)
        return {};
    // The key must match exactly, and the first entry with it wins. The "type" text is returned
    // whole, without being split if it holds several names.
    for (auto* zone : table->getChildWithTagNameIterator ("mapZone"))
        if (zone->getStringAttribute ("other") == keyName)
        {
            const juce::String id = zone->getStringAttribute ("type");
            LK_LOG (LogDebug, "matched an XML time-zone string '%s'\n", id.toRawUTF8());
            return id;
        }
    return {};
}

std::optional<std::vector<TimeZoneMapping>> ConfigFile::getTimeZoneMappings() const
{
    const juce::ScopedLock sl (m_lock);
    // The root may still be null here; the lock has to cover the call because it reads the tree
    // itself.
    return readTimeZoneMappings (m_root.get());
}

//==============================================================================
// Device queries

bool ConfigFile::isDeviceSupported (const ConfigDevice& device) const
{
    const juce::ScopedLock sl (m_lock);
    // Acceptance by either record is enough. With no record loaded at all, the device is
    // unsupported.
    return isSupportedBy (m_versionRecord, device, firmwareTypeMain) || isSupportedBy (m_defaultRecord, device, firmwareTypeMain);
}

juce::String ConfigFile::getDisplayedVersionText (const ConfigDevice& device) const
{
    const juce::ScopedLock sl (m_lock);
    // This call takes m_lock again, which works because a JUCE CriticalSection is re-entrant.
    // Holding it across both lookups makes the two parts come from the same document.
    juce::String text = getDisplayedFirmwareVersion (device, firmwareTypeMain);
    if (text.isEmpty())
        text = "---";
    // Only a device with a network processor has a second version to show.
    const juce::String net = device.hasImageType (firmwareTypeNet) ? getDisplayedFirmwareVersion (device, firmwareTypeNet) : juce::String();
    // With main version 2.10 and second version 1.4 the text is "2.10/1.4". If the main version is
    // empty it becomes "---/1.4", and without a second version just "2.10".
    return net.isNotEmpty() ? text + "/" + net : text;
}

// Turns the raw version into the text to show: first the displayedVersion of its own binary, then
// that of the "*" binary, then the raw version.
juce::String ConfigFile::getDisplayedFirmwareVersion (const ConfigDevice& device, const juce::String& binaryType) const
{
    const juce::ScopedLock sl (m_lock);
    const juce::String version = device.getFirmwareVersion (binaryType, -1);
    const auto* record = findDeviceRecord (&device);
    if (record == nullptr)
    {
        LK_LOG (LogError, "Cannot find device XML\n");
        return version;
    }
    const auto* firmware = findFirmware (record, binaryType);
    if (firmware == nullptr)
        return version;
    // Either lookup may give null. A binary that exists but has no displayedVersion also passes
    // the question on to "*".
    for (const auto* binary : { findBinary (firmware, version), findBinary (firmware, "*") })
        if (binary != nullptr && binary->getStringAttribute ("displayedVersion").isNotEmpty())
            return binary->getStringAttribute ("displayedVersion");
    // Reached only if neither binary supplies a text, so a "b" version that the document does name
    // is still shown under its given name.
    return version.startsWithIgnoreCase ("b") ? juce::String ("---") : version;
}

juce::String ConfigFile::getProperName (const ConfigDevice& device, const juce::String& language) const
{
    return getProperName (device, firmwareTypeMain, language);
}

juce::String ConfigFile::getProperName (const ConfigDevice& device, const juce::String& binaryType, const juce::String& language) const
{
    const juce::ScopedLock sl (m_lock);
    const auto* firmware = findFirmware (findDeviceRecord (&device), binaryType);
    if (firmware == nullptr)
        return {};
    // The binary ranks above the language: a "default" name in the version's own binary beats a
    // name in the requested language under "*". A name that is blank after trimming is treated as
    // missing.
    for (const auto* binary : { findBinary (firmware, device.getFirmwareVersion (binaryType, -1)), findBinary (firmware, "*") })
        if (const auto* name = chooseLanguageFirst (binary, language, "properName"))
        {
            const juce::String text = name->getAllSubText().trim();
            if (text.isNotEmpty())
                return text;
        }
    return {};
}

juce::String ConfigFile::getDisplayedGpsPatchVersion (const ConfigDevice& device) const
{
    const unsigned int crc = device.getGpsPatchCrc();
    // A CRC of 0 is taken as no patch, so nothing is shown and the document is not consulted.
    if (crc == 0)
        return {};
    // The document holds CRCs as decimal text, so the number is converted once and compared as a
    // string. The same text is the result when no patch entry has a displayedVersion.
    const juce::String crcText (crc);
    const juce::ScopedLock sl (m_lock);
    if (const auto* record = findDeviceRecord (&device))
        for (const auto* patch : { findGpsPatch (record, crcText), findGpsPatch (record, "*") })
            if (patch != nullptr && patch->getStringAttribute ("displayedVersion").isNotEmpty())
                return patch->getStringAttribute ("displayedVersion");
    return crcText;
}

// Lists the images for a device kind without regard to the versions it now holds. True means that
// the device is known to the document; the list can still be empty.
bool ConfigFile::getFirmwareImages (const ConfigDevice& device, juce::Array<FirmwareImageEntry>& images) const
{
    const juce::ScopedLock sl (m_lock);
    // Cleared before any check, so a false return leaves an empty list rather than the caller's
    // old one.
    images.clearQuick();
    const auto* record = findDeviceRecord (&device);
    if (record == nullptr)
    {
        LK_LOG (LogError, "Could not find device entry for '%s'\n", device.getKindName().toRawUTF8());
        return false;
    }
    const auto* supported = findSupportedDevice (device);
    if (supported == nullptr)
    {
        LK_LOG (LogError, "Device '%s' not among supported devices\n", device.getKindName().toRawUTF8());
        return false;
    }

    // Each binary type is served once, by the first supported version of that type; a
    // type is not taken as served by a supported version of another type.
    juce::StringArray handledTypes;
    for (auto* version : supported->getChildWithTagNameIterator ("supportedVersion"))
    {
        const juce::String preferred = version->getStringAttribute ("preferredVersion");
        const juce::String internal = version->getStringAttribute ("internalVersion");
        // Accepts entries that are general or that name the preferred version itself. With
        // preferred 2.0, the entries "*" and 2.0 pass, while one for 1.0 is skipped.
        if (internal != "*" && ! internal.equalsIgnoreCase (preferred))
            continue;
        const juce::String type = version->getStringAttribute ("type");

        for (auto* firmware : record->getChildWithTagNameIterator ("firmware"))
        {
            // Lower case is needed because handledTypes.contains compares case-sensitively;
            // otherwise "Main" and "main" would be served twice.
            const juce::String firmwareType = firmware->getStringAttribute ("type").toLowerCase();
            if (handledTypes.contains (firmwareType) || ! firmwareType.equalsIgnoreCase (type))
                continue;
            // Marked before a binary is found, so a type whose preferred binary is missing is not
            // tried again through a later entry.
            handledTypes.add (firmwareType);

            const Xml* binary = nullptr;
            for (auto* candidate : firmware->getChildWithTagNameIterator ("binary"))
                if (candidate->getStringAttribute ("internalVersion").equalsIgnoreCase (preferred))
                {
                    binary = candidate;
                    break;
                }
            if (binary == nullptr)
                continue;

            // Follow the update chain to its end; a chain that comes back ends where it would repeat.
            juce::Array<const Xml*> visited { binary };
            // Only the end of the chain is kept: 1.0 -> 1.2 -> 1.5 yields the image of 1.5 alone.
            // The chain 1.0 -> 1.2 -> 1.0 stops at 1.2. The visited list is what guarantees an
            // end.
            for (;;)
            {
                const auto* update = binary->getChildByName ("updateToVersion");
                const juce::String target = update != nullptr ? update->getStringAttribute ("targetVersion") : juce::String();
                if (target.isEmpty())
                    break;
                const Xml* next = nullptr;
                for (auto* candidate : firmware->getChildWithTagNameIterator ("binary"))
                    if (candidate != binary && candidate->getStringAttribute ("internalVersion").equalsIgnoreCase (target))
                    {
                        next = candidate;
                        break;
                    }
                // If the target has no binary, the last one reached is used.
                if (next == nullptr || visited.contains (next))
                    break;
                visited.add (next);
                binary = next;
            }

            juce::String sha1;
            const juce::String url = getFirmwareUrl (binary, sha1);
            // A binary without an address is left out quietly, and the result remains true.
            if (url.isNotEmpty())
                images.add ({ type, url, parseSha1 (sha1) });
        }
    }
    return true;
}

// Returns 0 when there is no update or a needed one cannot be put together, 1 for optional, 2 for
// required, and 3 when an image is missing and no preferred one can replace it. The highest need
// among the firmware types wins. Images are listed in the order they are found, across all types.
int ConfigFile::getFirmwareUpdateStatus (const ConfigDevice& device, juce::Array<FirmwareImageEntry>* images,
                                         const juce::String& language, juce::String* moreInfoUrl, juce::String* moreInfoFile) const
{
    const juce::ScopedLock sl (m_lock);
    juce::Array<FirmwareImageEntry> found;
    // Each return goes through this, so a non-null images is overwritten on every path. For 0 and
    // 3 the list is emptied, which also drops images already gathered for earlier types: the
    // caller gets a complete set or none.
    const auto answer = [&] (int status)
    {
        if (status == 0 || status == 3)
            found.clearQuick();
        if (images != nullptr)
            *images = found;
        return status;
    };

    const auto* record = findDeviceRecord (&device);
    if (record == nullptr)
    {
        LK_LOG (LogError, "Cannot find device XML\n");
        return answer (0);
    }
    // Done before any status is known, so the more-info outputs may be filled even when the result
    // is 0.
    fillMoreInfo (record, language, moreInfoUrl, moreInfoFile);

    const juce::String kind = device.getKindName();
    int status = 0;
    for (auto* firmware : record->getChildWithTagNameIterator ("firmware"))
    {
        if (! firmware->hasAttribute ("type"))
        {
            LK_LOG (LogWarning, "Expected device/firmware to have \"type\" attribute!\n");
            continue;
        }
        const juce::String type = firmware->getStringAttribute ("type");

        juce::String version;
        if (type == firmwareTypeSensor)
        {
            unsigned int present = 0, ready = 0;
            // A device that cannot report sensor fields is not held to this type; its other types
            // are still checked.
            if (! device.getSensorFields (present, ready))
                continue;
            // Any difference between the two fields is enough. The preferred image is taken
            // without comparing versions.
            if (present != ready)
            {
                LK_LOG (LogInfo, "Found unready sensor(s): connected=%02X ready=%02X\n", present, ready);
                if (! addPreferredImage (device, *firmware, type, found))
                    return answer (0);
                LK_LOG (LogInfo, "Triggering sensor update\n");
                status = 2;
                continue;
            }
            const juce::String first = device.getFirmwareVersion (type, 0).trim();
            const juce::String second = device.getFirmwareVersion (type, 1).trim();
            LK_LOG (LogDebug, "Sensor 1 firmware version '%s'\n", first.toRawUTF8());
            LK_LOG (LogDebug, "Sensor 2 firmware version '%s'\n", second.toRawUTF8());
            // Two sensors that report different versions are brought to the preferred one. An
            // empty version is no mismatch: it means that this sensor reported nothing.
            if (first.isNotEmpty() && second.isNotEmpty() && first != second)
            {
                if (! addPreferredImage (device, *firmware, type, found))
                    return answer (0);
                status = 2;
                continue;
            }
            // If both are empty the version is empty too, which counts as unusable below and leads
            // to the preferred image.
            version = first.isNotEmpty() ? first : second;
        }
        else
        {
            version = device.getFirmwareVersion (type, -1);
        }

        const Xml* binary = nullptr;
        // For an unusable version the binary stays null on purpose, without trying "*", so that
        // the branch for a missing image handles it.
        if (! isUnusableVersion (version))
        {
            binary = findBinary (firmware, version);
            if (binary == nullptr)
            {
                binary = findBinary (firmware, "*");
                LK_LOG (LogDebug, binary != nullptr ? "Firmware version %s not found for type %s; using default '*' record\n"
                                                    : "Firmware version %s not found for type %s; default '*' record not available\n",
                        version.toRawUTF8(), type.toRawUTF8());
            }
        }
        if (binary == nullptr)
        {
            // The device holds no usable image of this type: it needs the preferred one.
            if (! addPreferredImage (device, *firmware, type, found))
                return answer (3);
            status = 2;
            continue;
        }

        const auto* update = binary->getChildByName ("updateToVersion");
        juce::String target = update != nullptr ? update->getStringAttribute ("targetVersion") : juce::String();
        // No target, or a target equal to the installed version, means that this type is up to
        // date and leaves the status as the other types set it.
        if (target.isEmpty() || target == version)
            continue;
        // The status only ever rises: an optional update found after a required one must not lower
        // 2 to 1.
        if (update->getStringAttribute ("type").equalsIgnoreCase (softwareUpdateMandatory))
            status = 2;
        else if (status == 0)
            status = 1;

        // Unlike getFirmwareImages, this collects every step: from 1.0 with the chain 1.2 -> 1.5,
        // both images are added, in that order. A step that names no successor, or names itself,
        // ends the chain.
        for (int count = 1;; ++count)
        {
            const auto* step = findBinary (firmware, target);
            if (step == nullptr)
                break;
            juce::String sha1;
            const juce::String url = getFirmwareUrl (step, sha1);
            // Six steps are accepted; a seventh gives up with 0, which also ends a chain that runs
            // in a circle. A step without an address voids the whole answer, since the chain would
            // have a gap.
            if (count > maxChainLength || url.isEmpty())
                return answer (0);
            found.add ({ type, url, parseSha1 (sha1) });
            const auto* next = step->getChildByName ("updateToVersion");
            const juce::String nextTarget = next != nullptr ? next->getStringAttribute ("targetVersion") : juce::String();
            if (nextTarget.isEmpty() || nextTarget == step->getStringAttribute ("internalVersion"))
                break;
            target = nextTarget;
        }

        // Captures target by reference, so it tests the version the loop ended on. For 1.0 -> 1.2
        // -> 1.5 that is 1.5; the intermediate 1.2 need not be listed.
        const auto supportedHere = [&] (const Xml* r)
        {
            const auto versions = listSupportedVersions (r, kind, type);
            return versions.contains (target) || versions.contains ("*");
        };
        // One type whose final version neither application record lists cancels the updates of all
        // types.
        if (! supportedHere (m_versionRecord) && ! supportedHere (m_defaultRecord))
            return answer (0);
    }
    return answer (status);
}

// Returns 0 for no patch, 1 for an optional one and 2 for a required one. The url and digest are
// filled only for 1 and 2.
int ConfigFile::getGpsPatchInfo (const ConfigDevice& device, const juce::String& language, juce::String& url,
                                 juce::String& moreInfoUrl, juce::String& moreInfoFile, juce::MemoryBlock& digest) const
{
    const juce::ScopedLock sl (m_lock);
    // Reset first, so that a return of 0 cannot leave an old digest with the caller.
    digest.reset();
    const auto* record = findDeviceRecord (&device);
    if (record == nullptr)
        return 0;

    const unsigned int patchStatus = device.getGpsPatchStatus();
    const Xml* patch = nullptr;
    // The CRC is used only with status 1; with any other status, or a CRC the document does not
    // name, the "*" patch decides.
    if (patchStatus == 1)
        patch = findGpsPatch (record, juce::String (device.getGpsPatchCrc()));
    if (patch == nullptr)
        patch = findGpsPatch (record, "*");
    const auto* update = patch != nullptr ? patch->getChildByName ("updateToVersion") : nullptr;
    if (update == nullptr || update->getStringAttribute ("targetCRC").isEmpty())
        return 0;
    const juce::String type = update->getStringAttribute ("type");
    // The target must be a patch listed in the same device record, since the address and digest
    // are read from that entry and not from the link.
    const auto* target = findGpsPatch (record, update->getStringAttribute ("targetCRC"));
    if (target == nullptr)
        return 0;

    // The texts describe the target patch, not the installed one. They are written before the
    // address is checked, so they may be set although the result is 0.
    fillMoreInfo (target, language, &moreInfoUrl, &moreInfoFile);
    const auto* binary = target->getChildByName ("fwBinaryUrl");
    if (binary == nullptr || binary->getStringAttribute ("url").isEmpty())
        return 0;
    url = binary->getStringAttribute ("url");
    digest = parseSha1 (binary->getStringAttribute ("sha1"));
    // Optional applies only when the status is 1 and the link says so. With another status, even
    // an optional link gives 2.
    return (patchStatus == 1 && type.equalsIgnoreCase (softwareUpdateOptional)) ? 1 : 2;
}

void ConfigFile::applyDeviceAttributes (ConfigDevice& device) const
{
    const juce::ScopedLock sl (m_lock);
    const auto* firmware = findFirmware (findDeviceRecord (&device), firmwareTypeMain);
    if (firmware == nullptr)
        return;
    // The fallback record first, so that the values for the device's version win.
    applyAttributes (findBinary (firmware, "*"), device);
    const juce::String version = device.getFirmwareVersion (firmwareTypeMain, -1);
    // Skips a second pass over the same binary when the version is itself "*". Otherwise the two
    // sets combine: if "*" gives a=1 and b=2 and the version gives b=3, the device ends with a=1
    // and b=3.
    if (version != "*")
        applyAttributes (findBinary (firmware, version), device);
}
} // namespace Linkora

#include "ConfigFile.h"
#include "FileReplacement.h"
#include "DataFolder.h"
#include "LinkoraError.h"
#include "Log.h"
#include "Options.h"
#include "platform/OutsideText.h"
#include "platform/RegularFiles.h"
#include "FileBounds.h"
#include "OutsideXml.h"
#include "ProcessConstants.h"
#include "ResourceRegistry.h"
#include "platform/ThreadStarts.h"

#include <mutex>

static constexpr const char* kLogSource = "ConfigFile";

namespace Linkora
{
namespace
{
std::unique_ptr<ConfigFile> instance;

std::mutex starterLock;
ConfigDownloadStarter downloadStarter;

constexpr const char* builtInResourceName = "config_xml_obtxt";
constexpr const char* downloadedFileName = "config.dat";
constexpr int pollIntervalMs = 50;
constexpr int retryWaitMs = 100000;
constexpr int stopWaitMs = 100;

/** The version text split at "." (no parts for an empty text). */
juce::StringArray splitVersion (const juce::String& text)
{
    juce::StringArray parts;
    if (text.isEmpty())
        return parts;
    int start = 0;
    for (;;)
    {
        const int dot = text.indexOfChar (start, '.');
        if (dot < 0)
        {
            parts.add (text.substring (start));
            return parts;
        }
        parts.add (text.substring (start, dot));
        start = dot + 1;
    }
}

bool versionMatches (const juce::StringArray& recordParts, const juce::StringArray& wantedParts)
{
    for (int i = 0; i < recordParts.size(); ++i)
    {
        const juce::String part = recordParts[i].trim();
        if (part == "*")
            return true;
        if (i >= wantedParts.size() || part != wantedParts[i].trim())
            return false;
    }
    return true;
}

/** Applies one property; answers the failure text, or null when it was applied or passed over. */
const char* applyProperty (const juce::XmlElement& property)
{
    const juce::String key = property.getStringAttribute ("key");
    if (key.isEmpty())
        return "Empty Key";
    auto* options = Options::getInstance();
    const int type = options->getOptionType (key);
    if (type < 0)
        return "Invalid Key";
    const juce::String value = property.getAllSubText();
    if (value.isEmpty())
        return "Empty value";

    switch ((OptionType) type)
    {
        // Read as the settings files and the command line read them: a value that cannot be
        // read is logged and leaves the option as it was, instead of setting it to 0.
        case OptionType::Int:
        case OptionType::Bool:
        case OptionType::Double: options->setOptionFromText (key, value, OptionSource::ConfigFile); return nullptr;
        case OptionType::String: return nullptr;  // string options are not set from the document
        default:                 return "Impossible Option Type";
    }
}
} // namespace

//==============================================================================
ConfigFile* ConfigFile::getInstance()
{
    if (instance == nullptr)
        instance.reset (new ConfigFile());
    return instance.get();
}

bool ConfigFile::exists() { return instance != nullptr; }

void ConfigFile::deleteInstance() { instance.reset(); }

void ConfigFile::setDownloadStarter (ConfigDownloadStarter starter)
{
    std::lock_guard<std::mutex> lock (starterLock);
    downloadStarter = std::move (starter);
}

//==============================================================================
ConfigFile::ConfigFile() : juce::Thread ("Config file Download Thread")
{
    LK_LOG (LogInfo, "Loading builtin default config file %s\n", builtInResourceName);
    std::unique_ptr<juce::XmlElement> builtIn;
    if (hasResource (builtInResourceName))
        builtIn = juce::parseXML (getUnscrambledText (builtInResourceName));
    if (builtIn == nullptr)
    {
        LK_LOG (LogError, "Built-in configuration data are corrupt or missing\n");
        throw LinkoraError { errorNoConfiguration, -1 };
    }

    const juce::String dataFolder = getAppDataDirectory();
    m_configFilePath = dataFolder + downloadedFileName;
    // A run killed while storing a download leaves its temporary beside "config.dat";
    // nothing else would remove it. The download thread has not started yet.
    if (dataFolder.isNotEmpty())
        removeStaleTemporaries (juce::File (m_configFilePath));

    const juce::String optionFile = Options::getInstance()->getStringOption ("config-file");
    const bool optionNamesFile = optionFile.isNotEmpty();
    // A relative name is taken from the data folder; an absolute one is used as it is.
    const juce::String candidatePath = ! optionNamesFile ? m_configFilePath
                                       : juce::File::isAbsolutePath (optionFile) ? optionFile
                                                                                 : dataFolder + optionFile;

    bool namedByOption = false;
    std::unique_ptr<juce::XmlElement> fileRoot;
    const juce::File candidate (candidatePath);
    // A FIFO, folder or link in the document's place is left alone, as a missing file would be.
    const juce::String oddFile = Platform::describeNonRegularFile (candidate);
    if (oddFile.isNotEmpty())
    {
        LK_LOG (LogWarning, "Config file '%s' not read: it is %s\n", candidatePath.toRawUTF8(), oddFile.toRawUTF8());
    }
    else if (! candidate.existsAsFile())
    {
        LK_LOG (LogWarning, "Cannot find config file '%s'\n", candidatePath.toRawUTF8());
    }
    else
    {
        LK_LOG (LogDebug, "Loading config file '%s'\n", candidatePath.toRawUTF8());
        fileRoot = parseOutsideXmlFile (candidate, FileBounds::configurationDocument);
        if (optionNamesFile)
        {
            LK_LOG (LogDebug, "Using config file specified in linnnkora.ini '%s'\n", candidatePath.toRawUTF8());
            namedByOption = true;
        }
        else
        {
            const int fileRevision = getRevision (fileRoot.get());
            const int builtInRevision = getRevision (builtIn.get());
            LK_LOG (LogDebug, "Configuration file revision=%d, built-in revision=%d\n", fileRevision, builtInRevision);
            if (builtInRevision > fileRevision)
            {
                LK_LOG (LogDebug, "Using built-in configuration\n");
                fileRoot.reset();
            }
            else
            {
                LK_LOG (LogDebug, "Using downloaded config file '%s'\n", candidatePath.toRawUTF8());
            }
        }
    }

    const bool useFile = namedByOption || fileRoot != nullptr;
    if (! useFile && (oddFile.isNotEmpty() || ! candidate.existsAsFile()))
        LK_LOG (LogDebug, "Using built-in configuration since file-based configuration '%s' is invalid or missing\n",
                candidatePath.toRawUTF8());

    if (useFile)
    {
        m_root = std::move (fileRoot);
        m_versionRecord = findApplicationRecord (m_root.get(), applicationVersion);
        m_defaultRecord = findApplicationRecord (m_root.get(), "*");

        // A "config.dat" left by another version of the program may hold no record for this
        // one; the built-in copy then serves instead of stopping the program.
        if (! namedByOption && m_versionRecord == nullptr && m_defaultRecord == nullptr)
        {
            LK_LOG (LogError, "Failed to generate configuration from file %s\n", candidatePath.toRawUTF8());
            LK_LOG (LogDebug, "Using built-in configuration\n");
            m_root.reset();
        }
    }

    if (m_root == nullptr && ! namedByOption)
    {
        m_root = std::move (builtIn);
        m_usingBuiltIn = true;
        m_versionRecord = findApplicationRecord (m_root.get(), applicationVersion);
        m_defaultRecord = findApplicationRecord (m_root.get(), "*");
    }

    if (m_versionRecord == nullptr && m_defaultRecord == nullptr)
    {
        if (m_usingBuiltIn.load())
            LK_LOG (LogError, "Failed to generate configuration from built-in data\n");
        else
            LK_LOG (LogError, "Failed to generate configuration from file %s\n", candidatePath.toRawUTF8());
        throw LinkoraError { errorNoConfiguration, -1 };
    }

    if (m_usingBuiltIn.load())
        LK_LOG (LogDebug, "Successfully loaded built-in configuration\n");
    else
        LK_LOG (LogDebug, "Successfully loaded config file %s\n", candidatePath.toRawUTF8());
    if (namedByOption)
        m_downloadSuccess = true;

    LK_LOG (LogInfo, "Configuration version='%s'\n", getDocumentVersion (m_root.get()).toRawUTF8());
    applyProperties (m_versionRecord);
    applyProperties (m_defaultRecord);
}

ConfigFile::~ConfigFile()
{
    // Asked to exit and given its time; the tree is deleted only once the thread no longer
    // runs (it polls every 50 ms, so it leaves soon even when it misses the first limit).
    signalThreadShouldExit();
    notify();
    if (! waitForThreadToExit (stopWaitMs))
    {
        LK_LOG (LogWarning, "waiting for the Config file Download Thread to end\n");
        waitForThreadToExit (-1);
    }
}

//==============================================================================
juce::String ConfigFile::getConfigFileServerPath()
{
    return Options::getInstance()->getStringOption ("config-file-server-path");
}

int ConfigFile::getRevision (const juce::XmlElement* root)
{
    if (root == nullptr)
        return 0;
    const juce::String text = root->getStringAttribute ("revision").trim();
    if (! (juce::CharacterFunctions::isDigit (text[0])
           || ((text[0] == '-' || text[0] == '+') && juce::CharacterFunctions::isDigit (text[1]))))
        return 0;
    return text.getIntValue();
}

juce::String ConfigFile::getDocumentVersion (const juce::XmlElement* root)
{
    if (root == nullptr || ! root->hasAttribute ("version"))
        return "version-unknown";
    return root->getStringAttribute ("version");
}

const juce::XmlElement* ConfigFile::findApplicationRecord (const juce::XmlElement* root, const juce::String& version)
{
    if (root == nullptr)
        return nullptr;
    const auto* applications = root->getChildByName ("applications");
    if (applications == nullptr)
        return nullptr;

    const juce::XmlElement* application = nullptr;
    for (auto* candidate : applications->getChildWithTagNameIterator ("application"))
        if (candidate->getStringAttribute ("id") == applicationId)
        {
            application = candidate;
            break;
        }
    if (application == nullptr)
        return nullptr;

    const auto wanted = splitVersion (version);
    for (auto* record : application->getChildWithTagNameIterator ("appVersion"))
    {
        // This program runs on Linux: records for other platforms are not its own.
        if (record->hasAttribute ("platform"))
        {
            const juce::String platform = record->getStringAttribute ("platform");
            if (platform != "default" && platform != hostPlatformName)
                continue;
        }
        if (versionMatches (splitVersion (record->getStringAttribute ("internalVersion")), wanted))
            return record;
    }
    return nullptr;
}

void ConfigFile::applyProperties (const juce::XmlElement* record)
{
    if (record == nullptr)
        return;
    const auto* properties = record->getChildByName ("properties");
    if (properties == nullptr)
        return;
    for (auto* property : properties->getChildIterator())
        if (const char* failure = applyProperty (*property))
            LK_LOG (LogError, "Bad Option attempted by CM: %s\n", failure);
}

juce::MemoryBlock ConfigFile::parseSha1 (const juce::String& text)
{
    juce::MemoryBlock digest;
    if (text.length() != 40)
        return digest;
    for (int i = 0; i < 40; ++i)
        if (juce::CharacterFunctions::getHexDigitValue (text[i]) < 0)
            return digest;
    digest.setSize (20);
    auto* bytes = static_cast<juce::uint8*> (digest.getData());
    for (int i = 0; i < 20; ++i)
        bytes[i] = (juce::uint8) ((juce::CharacterFunctions::getHexDigitValue (text[2 * i]) << 4)
                                  | juce::CharacterFunctions::getHexDigitValue (text[2 * i + 1]));
    return digest;
}

//==============================================================================
void ConfigFile::installDocument (std::unique_ptr<juce::XmlElement> root, bool applyDefaultFirst)
{
    const juce::String oldVersion = getDocumentVersion (m_root.get());
    const juce::String newVersion = getDocumentVersion (root.get());
    {
        const juce::ScopedLock sl (m_lock);
        m_usingBuiltIn = false;
        m_root = std::move (root);
        m_versionRecord = findApplicationRecord (m_root.get(), applicationVersion);
        m_defaultRecord = findApplicationRecord (m_root.get(), "*");
        if (applyDefaultFirst)
        {
            applyProperties (m_defaultRecord);
            applyProperties (m_versionRecord);
        }
    }
    LK_LOG (LogInfo, "CONFIG.DAT and internal XML version '%s' replaced with '%s'; not using builtin config.\n",
            oldVersion.toRawUTF8(), newVersion.toRawUTF8());
}

bool ConfigFile::startDownload()
{
    if (isThreadRunning() || Platform::startThread (*this))
        return true;
    LK_LOG (LogError, "the Config file Download Thread could not be started (no thread to be had): the configuration download fails, and the next start tries again\n");
    // A document named by the option needs no download: nothing else is lost.
    if (Options::getInstance()->getStringOption ("config-file").isNotEmpty())
        return false;
    // As an attempt that failed at once: those who wait for a download find none under way.
    m_downloadStartTime = juce::Time::getMillisecondCounter();
    m_downloadSuccess = false;
    m_downloading = false;
    LK_LOG (LogInfo, "Request FAILED downloading CONFIG.DAT from DPX... ConfigFile::m_downloadSuccess is false, and %s using builtin config.\n",
            m_usingBuiltIn.load() ? "still" : "not");
    return false;
}

void ConfigFile::run()
{
    // A document named by the option is never replaced.
    if (Options::getInstance()->getStringOption ("config-file").isNotEmpty())
        return;

    m_downloadSuccess = false;
    while (! threadShouldExit())
    {
        m_downloadStartTime = juce::Time::getMillisecondCounter();
        m_downloading = true;

        std::unique_ptr<ConfigDownload> download;
        {
            ConfigDownloadStarter starter;
            {
                std::lock_guard<std::mutex> lock (starterLock);
                starter = downloadStarter;
            }
            if (starter)
                download = starter (getConfigFileServerPath());
            else
                LK_LOG (LogError, "no way to download the configuration document is registered\n");
        }

        // Polled with sleeps, not waits, so that a notify() given meanwhile still cuts the
        // pause after a failed attempt short.
        while (download != nullptr && ! download->isDone() && ! threadShouldExit())
            juce::Thread::sleep (pollIntervalMs);
        if (threadShouldExit())
        {
            m_downloading = false;
            return;  // the request is cancelled with `download`
        }

        if (download == nullptr || download->hasFailed())
        {
            LK_LOG (LogInfo, "Request FAILED downloading CONFIG.DAT from DPX... ConfigFile::m_downloadSuccess is %s, and %s using builtin config.\n",
                    m_downloadSuccess.load() ? "true" : "false", m_usingBuiltIn.load() ? "still" : "not");
        }
        else
        {
            const juce::String text = download->getResponseText();
            auto root = parseOutsideXml (text);
            if (root == nullptr
                || (findApplicationRecord (root.get(), applicationVersion) == nullptr
                    && findApplicationRecord (root.get(), "*") == nullptr))
            {
                LK_LOG (LogInfo, "Downloaded bad config file\n");
            }
            else
            {
                LK_LOG (LogInfo, "Downloaded a good config file\n");
                // A failed write is logged (and told to the user) where it failed; this run
                // uses the document all the same.
                replaceFileContents (juce::File (m_configFilePath), text);
                installDocument (std::move (root), true);
                m_downloadSuccess = true;
            }
        }
        download.reset();
        // Cleared only now: whoever waits for the attempt to end (the first-use pictures, the
        // update checks) reads the document it brought, not the one it is about to replace.
        m_downloading = false;

        if (m_downloadSuccess.load())
            break;
        setPriority (juce::Thread::Priority::highest);
        wait (retryWaitMs);
        setPriority (juce::Thread::Priority::normal);
    }
}
} // namespace Linkora

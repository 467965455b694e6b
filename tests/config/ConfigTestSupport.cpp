/*
 * A test fixture that gives each configuration test its own data folder, log and options, and
 * builds the small XML documents the tests load. SetUp drops the shared ConfigFile and Options
 * instances before anything reads them, then opens the log. A test may swap the built-in document
 * with setBuiltIn, and load writes a document and builds a new ConfigFile from it. TearDown undoes
 * what would outlast the test, because the instances and the resource registry are shared by the
 * whole process.
 */
#include "ConfigTestSupport.h"
#include "core/DataFolder.h"
#include "core/ResourceRegistry.h"

namespace Linkora::Test
{
namespace
{
constexpr const char* builtInName = "config_xml_obtxt";
} // namespace

juce::String makeDocument (int revision, const juce::String& records, const juce::String& rest, const juce::String& version)
{
    // Both fragments go in unescaped, so they must already be well-formed XML. An empty `rest`
    // leaves just a blank line.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<linkoraConfig revision=\"" + juce::String (revision) + "\" version=\""
           + version + "\">\n<applications><application id=\"net.vornnet.linkora\">\n" + records
           + "\n</application></applications>\n" + rest + "\n</linkoraConfig>\n";
}

juce::String makeDefaultRecord (const juce::String& name, const juce::String& content)
{
    return "<appVersion internalVersion=\"*\" displayedVersion=\"" + name + "\">" + content + "</appVersion>";
}

void ConfigTest::SetUp()
{
    ConfigFile::deleteInstance();
    Options::deleteInstance();
    resetAppDataDirectory();
    dataHome.getDataFolder().deleteRecursively();  // cases that run SetUp again start empty
    dataHome.getDataFolder().createDirectory();
    m_logFile = dataHome.getRoot().getChildFile ("config-test.log");
    setLogFileLevel (LogDebug);
    setLogConsoleLevel (0);
    setLogEncryptionDisabled (true);
    initLog (m_logFile.getFullPathName().toStdString(), {});
    ASSERT_TRUE (openLog());
    // A fresh options instance applies its own log settings; keep the log readable.
    Options::getInstance()->setBoolOption ("disable-log-file-encryption", true, OptionSource::Default);
    Options::getInstance()->applyLogLevels();

    // With no such resource registered the pointer stays null, and TearDown then has nothing to
    // put back.
    if (hasResource (builtInName))
        getResourceData (builtInName, m_originalData, m_originalSize);
}

void ConfigTest::TearDown()
{
    ConfigFile::setDownloadStarter ({});
    ConfigFile::deleteInstance();
    // Puts back the embedded bytes, since setBuiltIn registered memory that belongs to this
    // fixture and goes away with it.
    if (m_originalData != nullptr)
        registerResource (builtInName, m_originalData, m_originalSize);
    closeLog();
    Options::deleteInstance();
    resetAppDataDirectory();
}

void ConfigTest::setBuiltIn (const juce::String& text)
{
    m_builtIn = unscrambleResource (text.toRawUTF8(), text.getNumBytesAsUTF8());  // scrambling is its own inverse
    // The registry gets a pointer into m_builtIn, a member rather than a local so that the bytes
    // outlive this call.
    registerResource (builtInName, m_builtIn.getData(), m_builtIn.getSize());
}

juce::File ConfigTest::writeDataFile (const juce::String& name, const juce::String& text)
{
    const auto file = dataHome.getDataFolder().getChildFile (name);
    EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
    return file;
}

ConfigFile& ConfigTest::load (const juce::String& document)
{
    writeDataFile ("test-config.xml", document);
    // The file and the option must both be in place before the old instance is deleted and the
    // next one created. The returned reference is good until the next load or TearDown.
    Options::getInstance()->setStringOption ("config-file", "test-config.xml", OptionSource::CommandLine);
    ConfigFile::deleteInstance();
    return *ConfigFile::getInstance();
}

juce::String toHex (const juce::MemoryBlock& digest)
{
    // Group size 0 leaves out the spaces between bytes, so 0x0a 0xff gives "0aff".
    return juce::String::toHexString (digest.getData(), (int) digest.getSize(), 0);
}
} // namespace Linkora::Test

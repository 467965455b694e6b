/*
 * Opens the program's log in a test's data folder and reads it back. The openers and
 * loggedLinesWith take the path from logFileOf, so they must be given the same home. Each opener
 * settles the options or log settings first, then calls initLog, then openLog, whose answer it
 * returns.
 */
#include "ProgramLog.h"
#include "core/Log.h"
#include "core/Options.h"

namespace Linkora::Test
{
namespace
{
juce::File logFileOf (const ScopedDataHome& home) { return home.getDataFolder().getChildFile ("linkora.log"); }
} // namespace

bool openProgramLog (const ScopedDataHome& home)
{
    // Options set by an earlier test go with the old instance; the settings below land in a new
    // one.
    Options::deleteInstance();
    auto* options = Options::getInstance();
    options->setBoolOption ("disable-log-file-encryption", true, OptionSource::CommandLine);
    options->setBoolOption ("exit-on-detach", false, OptionSource::CommandLine);
    // A document named by the option is never downloaded: the download thread ends at once.
    options->setStringOption ("config-file", "absent.xml", OptionSource::CommandLine);
    options->applyLogLevels();
    home.getDataFolder().createDirectory();
    initLog (logFileOf (home).getFullPathName().toStdString(), {});
    return openLog();
}

bool openPlainLog (const ScopedDataHome& home)
{
    if (! home.getDataFolder().createDirectory())
        return false;
    Options::getInstance(); // first: a new instance applies its own log settings
    setLogFileLevel (4);
    setLogEncryptionDisabled (true);
    initLog (logFileOf (home).getFullPathName().toStdString(), {});
    return openLog();
}

juce::StringArray loggedLinesWith (const ScopedDataHome& home, const juce::String& text)
{
    juce::StringArray lines, found;
    // A log that does not exist reads as empty text, so nothing is found then.
    lines.addLines (logFileOf (home).loadFileAsString());
    for (const auto& line : lines)
        if (line.contains (text))
            found.add (line);
    return found;
}
} // namespace Linkora::Test

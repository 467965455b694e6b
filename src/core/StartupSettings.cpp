#include "StartupSettings.h"
#include "DataFolder.h"
#include "Log.h"
#include "Options.h"
#include "platform/OutsideText.h"

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraApp";

juce::StringArray tokenizeCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    juce::String current;
    bool inQuotes = false, haveToken = false;
    for (auto c : commandLine)
    {
        if (c == '"')
        {
            inQuotes = ! inQuotes;
            haveToken = true;
        }
        else if (! inQuotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            if (haveToken)
                tokens.add (current);
            current.clear();
            haveToken = false;
        }
        else
        {
            current += c;
            haveToken = true;
        }
    }
    if (haveToken)
        tokens.add (current);
    return tokens;
}

std::vector<std::string> checkedArguments (int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv != nullptr; ++i)
        arguments.push_back (textFromOutside (argv[i]).toStdString());
    return arguments;
}

void applyCommandLine (const juce::String& commandLine)
{
    LK_LOG (LogInfo, "args=<%s>\n", commandLine.toRawUTF8());
    auto* options = Options::getInstance();
    for (const auto& token : tokenizeCommandLine (commandLine))
    {
        if (! token.startsWith ("-"))
            continue;
        if (token.startsWith ("--"))
            options->parseConfigLine (token.substring (2), OptionSource::CommandLine);
        else if (token.length() > 1 && (token[1] == 'd' || token[1] == 'D'))
            options->setBoolOption ("expect-device", true, OptionSource::CommandLine);
        else
            LK_LOG (LogError, "Unknown command line option <%s>\n", token.toRawUTF8());
    }
}

void readIniFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;
    juce::StringArray lines;
    file.readLines (lines);
    for (const auto& line : lines)
        Options::getInstance()->parseConfigLine (line, OptionSource::IniFile);
}

void loadIniFiles (const juce::File& executableFolder)
{
    readIniFile (executableFolder.getChildFile ("linkora.ini"));
    const juce::String dataFolder = getAppDataDirectory();
    if (dataFolder.isNotEmpty())
        readIniFile (juce::File (dataFolder + "linkora.ini"));
}
} // namespace Linkora

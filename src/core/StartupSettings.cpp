/*
 * Turns the command line and the settings files into options. The argument list is converted to
 * valid UTF-8, measured and joined into one line, which is later split into tokens again. Tokens
 * that start with two hyphens and the lines of the ini files go through the same
 * Options::parseConfigLine, told apart by their source. The functions that take the argument list
 * skip its first entry, the program itself.
 */
#include "StartupSettings.h"
#include "DataFolder.h"
#include "FileBounds.h"
#include "Log.h"
#include "Options.h"
#include "platform/OutsideText.h"
#include "platform/RegularFiles.h"

#include <cstdio>

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraApp";

juce::StringArray tokenizeCommandLine (const juce::String& commandLine)
{
    // Byte by byte: quotes and blanks are ASCII and never part of a longer UTF-8 sequence. A
    // token grows in a standard string, whose appends take constant time on average.
    juce::StringArray tokens;
    std::string current;
    // haveToken is kept apart from the text so that an empty pair of quotes still yields an empty
    // token.
    bool inQuotes = false, haveToken = false;
    const auto addToken = [&] {
        tokens.add (juce::String::fromUTF8 (current.data(), (int) current.size()));
        current.clear();
    };
    for (const char* c = commandLine.toRawUTF8(); *c != 0; ++c)
    {
        if (*c == '"')
        {
            // A quote switches the mode without ending the token, so --name="a b"c gives the
            // single token --name=a bc. A quote left open runs to the end of the line.
            inQuotes = ! inQuotes;
            haveToken = true;
        }
        else if (! inQuotes && (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n'))
        {
            if (haveToken)
                addToken();
            current.clear();
            haveToken = false;
        }
        else
        {
            current += *c;
            haveToken = true;
        }
    }
    // The last token has no blank after it to trigger the add in the loop.
    if (haveToken)
        addToken();
    return tokens;
}

std::vector<std::string> checkedArguments (int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    // A null argv gives an empty list, whatever argc says.
    for (int i = 0; i < argc && argv != nullptr; ++i)
        arguments.push_back (textFromOutside (argv[i]).toStdString());
    return arguments;
}

juce::String joinCommandLine (const std::vector<std::string>& arguments)
{
    std::string line;
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto firstShown = argument.find_first_not_of (" \t\n\v\f\r");
        const bool startsQuoted = firstShown != std::string::npos && (argument[firstShown] == '"' || argument[firstShown] == '\'');
        // Quoting keeps a blank from splitting the argument later: --name=a b becomes "--name=a
        // b". An argument whose first visible character is a quote is left as it is.
        const bool quote = argument.find (' ') != std::string::npos && ! startsQuoted;
        if (i > 1)
            line += ' ';
        if (quote)
            line += '"';
        line += argument;
        // back() needs a non-empty argument, which quote guarantees, since it is true only when a
        // blank was found.
        if (quote && argument.back() != '"')
            line += '"';
    }
    return juce::String::fromUTF8 (line.data(), (int) line.size()).trim();
}

juce::String commandLineRefusal (const std::vector<std::string>& arguments)
{
    size_t bytes = 0;
    // Each argument counts one byte more for its separator, so two arguments of 3 and 4 bytes
    // count as 9. A total of exactly 262144 still passes.
    for (size_t i = 1; i < arguments.size(); ++i)
        bytes += arguments[i].size() + 1;
    if (bytes <= maxCommandLineBytes)
        return {};
    return juce::String::formatted ("linkora: the command line is longer than %d bytes (%d arguments): not starting\n",
                                    (int) maxCommandLineBytes, (int) arguments.size() - 1);
}

void applyCommandLine (const juce::String& commandLine)
{
    LK_LOG (LogInfo, "args=<%s>\n", commandLine.toRawUTF8());
    auto* options = Options::getInstance();
    for (const auto& token : tokenizeCommandLine (commandLine))
    {
        // Tokens without a leading hyphen are passed over silently.
        if (! token.startsWith ("-"))
            continue;
        // This test must come before the one for a single hyphen. Cutting the two hyphens leaves
        // the same name=value form that an ini line has.
        if (token.startsWith ("--"))
            options->parseConfigLine (token.substring (2), OptionSource::CommandLine);
        else if (token.length() > 1 && (token[1] == 'd' || token[1] == 'D'))
            options->setBoolOption ("expect-device", true, OptionSource::CommandLine);
        else
        {
            LK_LOG (LogError, "Unknown command line option <%s>\n", token.toRawUTF8());
            std::fprintf (stderr, "linkora: unknown option <%s> (--help lists them)\n", token.toRawUTF8());
        }
    }
}

bool isHelpRequested (const std::vector<std::string>& arguments)
{
    // Whole arguments are compared, so --help=1 does not count as a request.
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == "--help" || arguments[i] == "-h")
            return true;
    return false;
}

juce::String formatOptionHelp()
{
    // Indexed by the numeric value of the row's type, so the order here must follow that enum, and
    // a new type needs a name here.
    static const char* const typeNames[] = { "int", "bool", "text", "number" };
    juce::String text ("usage: linkora [--name=value ...] [-d]\n"
                       "Options, also read as name=value lines from linkora.ini beside the program and in the\n"
                       "data folder; bools take 1/0, true/false or yes/no:\n");
    for (const auto& row : getOptionTable())
    {
        const juce::String value = juce::String ("=<") + typeNames[(int) row.type] + ">";
        // An option whose default is the empty text is listed without one.
        const juce::String byDefault = *row.defaultValue != 0 ? juce::String (" (default ") + row.defaultValue + ")" : "";
        text << "  --" << row.name << value << "  " << row.description << byDefault << "\n";
    }
    text << "  -d  the same as --expect-device=1\n"
            "  --help  this list\n";
    return text;
}

void readIniFile (const juce::File& file)
{
    const auto read = Platform::readRegularFile (file, FileBounds::settings);
    // Only a refusal is logged; any other outcome without content returns quietly below.
    if (read.isRefusal())
        LK_LOG (LogWarning, "Settings file %s not read: it is %s\n", file.getFullPathName().toRawUTF8(), read.reason.toRawUTF8());
    if (! read.wasRead())
        return;
    // This points into the buffer that read owns, so read must outlive its use.
    auto* data = static_cast<const char*> (read.bytes.getData());
    size_t size = read.bytes.getSize();
    // Written by hand in an editor that may put a byte-order mark first.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        data += 3, size -= 3;
    juce::StringArray lines;
    lines.addLines (textFromOutside (data, size));
    for (const auto& line : lines)
        Options::getInstance()->parseConfigLine (line, OptionSource::IniFile);
}

void loadIniFiles (const juce::File& executableFolder)
{
    // Both files are handed over with the same source, the program folder's first and the data
    // folder's second.
    readIniFile (executableFolder.getChildFile ("linkora.ini"));
    const juce::String dataFolder = getAppDataDirectory();
    // The file name is appended directly, so the folder text must already end in a separator.
    if (dataFolder.isNotEmpty())
        readIniFile (juce::File (dataFolder + "linkora.ini"));
}
} // namespace Linkora

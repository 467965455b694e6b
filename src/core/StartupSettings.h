#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace Linkora
{
/** Splits a command line into tokens at blanks, tabs and line ends; a text in double
    quotes stays one token (the quotes themselves are dropped). */
juce::StringArray tokenizeCommandLine (const juce::String& commandLine);

/** The program's arguments (argv[0] included) as valid UTF-8: JUCE joins argv into the
    command line as if it were, and reads past the end of an argument cut inside a sequence. */
std::vector<std::string> checkedArguments (int argc, const char* const* argv);

/** The longest command line the program takes, in bytes: far more than every option at once,
    and a bound on what the start-up reads, logs and hands over. */
constexpr size_t maxCommandLineBytes = 256 * 1024;

/** The arguments after argv[0] joined into one command line, each with a blank in it quoted
    (as the toolkit's runner joins them); its length is linear in theirs. */
juce::String joinCommandLine (const std::vector<std::string>& arguments);

/** Empty when the arguments (argv[0] first) are within maxCommandLineBytes; otherwise the line
    for standard error that refuses them. */
juce::String commandLineRefusal (const std::vector<std::string>& arguments);

/** Applies a command line to the options (source "command line"): "--name=value" sets an
    option, "-d"/"-D" sets "expect-device", any other token with a hyphen is logged. */
void applyCommandLine (const juce::String& commandLine);

/** True when the arguments (argv[0] first) ask for the option list: "--help" or "-h". */
bool isHelpRequested (const std::vector<std::string>& arguments);

/** The option list for --help, one line per option of the option table, with its type and
    default, then -d and --help. */
juce::String formatOptionHelp();

/** Hands every line of a settings file to the options (source ".ini file"); a missing
    file is skipped without a message. */
void readIniFile (const juce::File& file);

/** Reads "linkora.ini" from the given folder (the executable's), then from the data folder. */
void loadIniFiles (const juce::File& executableFolder);
} // namespace Linkora

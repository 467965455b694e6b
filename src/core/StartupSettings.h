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

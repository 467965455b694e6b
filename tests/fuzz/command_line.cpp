// The command line: the arguments as the process receives them (zero-terminated, any
// bytes), made valid (checkedArguments), joined into one text the way JUCE's runner joins
// them for the application, then tokenised and applied to the options.
//
// Input: the arguments separated by zero bytes. Each argument lives in a buffer of exactly
// its own size, so a read past its terminating zero is seen.

#include "FuzzSupport.h"
#include "core/Options.h"
#include "core/StartupSettings.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace Linkora;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzz::useScratchDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Options::deleteInstance();

    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<const char*> argv { "linkora" };
    Fuzz::InputReader input (data, size);
    while (! input.isEmpty() && argv.size() < 64)
    {
        const std::string argument = input.takeUntil ('\0');
        auto buffer = std::make_unique<char[]> (argument.size() + 1);
        std::memcpy (buffer.get(), argument.c_str(), argument.size() + 1);
        argv.push_back (buffer.get());
        buffers.push_back (std::move (buffer));
    }

    const auto arguments = checkedArguments ((int) argv.size(), argv.data());
    if (arguments.size() != argv.size())
        std::abort();

    // JUCE's runner: every argument after the program's name read as UTF-8, quoted when it
    // holds a blank, followed by one blank.
    juce::String commandLine;
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        juce::String argument (juce::CharPointer_UTF8 (arguments[i].c_str()));
        if (argument.containsChar (' ') && ! argument.isQuotedString())
            argument = argument.quoted ('"');
        commandLine << argument << ' ';
    }
    applyCommandLine (commandLine.trim());
    (void) tokenizeCommandLine (commandLine);

    auto* options = Options::getInstance();
    (void) options->getBoolOption ("expect-device");
    (void) options->getStringOption ("server").getNumBytesAsUTF8();
    (void) options->getIntOption ("windows-locale");
    return 0;
}

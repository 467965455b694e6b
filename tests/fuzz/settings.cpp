// Settings lines and files: "linkora.ini" as the program reads it (core/StartupSettings.h,
// readIniFile), and each of its lines again with the precedence of the command line and of
// the configuration document, then every option read back by its type. The options start
// fresh for every input.

#include "FuzzSupport.h"
#include "core/Options.h"
#include "platform/OutsideText.h"
#include "core/StartupSettings.h"

#include <cstdint>

using namespace Linkora;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzz::useScratchDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Options::deleteInstance();
    auto* options = Options::getInstance();

    // The file as the program reads it from the data folder.
    if (! Fuzz::writeDataFile ("linkora.ini", data, size))
        return 0;
    readIniFile (Fuzz::useScratchDataFolder().getChildFile ("linkora.ini"));

    // The same lines with the other sources' precedence rules.
    const juce::String text = textFromOutside (reinterpret_cast<const char*> (data), size);
    juce::StringArray lines;
    lines.addLines (text);
    for (const auto& line : lines)
    {
        options->parseConfigLine (line, OptionSource::CommandLine);
        options->parseConfigLine (line, OptionSource::ConfigFile);
    }

    for (const auto& row : getOptionTable())
    {
        switch (row.type)
        {
            case OptionType::Int: (void) options->getIntOption (row.name); break;
            case OptionType::Bool: (void) options->getBoolOption (row.name); break;
            case OptionType::Double: (void) options->getDoubleOption (row.name); break;
            case OptionType::String: (void) options->getStringOption (row.name).getNumBytesAsUTF8(); break;
        }
        (void) options->getOptionSource (row.name);
    }
    return 0;
}

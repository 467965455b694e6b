#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/** The configuration document. Creation throws LinkoraError when no usable document
    can be built. */
class ConfigFile
{
public:
    static ConfigFile* getInstance();
    static bool exists();
    static void deleteInstance();

private:
    ConfigFile() = default;
};

/** The time-zone id of this machine as the configuration document names it. */
juce::String resolveTimeZoneId();
} // namespace Linkora

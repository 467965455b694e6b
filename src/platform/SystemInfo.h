#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** The kernel's name, e.g. "Linux". */
juce::String getOperatingSystemName();

/** The kernel's release, e.g. "6.1.0-18-amd64". */
juce::String getOperatingSystemRelease();
} // namespace Linkora::Platform

#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/** The data folder with its trailing "/", computed on first use and kept for the run
    (the empty text when no folder could be found or created). */
const juce::String& getAppDataDirectory();

/** Forgets the cached folder (shutdown; tests that change XDG_DATA_HOME). */
void resetAppDataDirectory();
} // namespace Linkora

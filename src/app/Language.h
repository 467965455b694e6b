#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/** Chooses the user-interface language and sets up the translations; returns the
    locale name (for example "en_US"). */
juce::String initialiseLanguage();

/** The translation of a message key ("ButtonText::QUIT"); the key itself when there is none. */
juce::String translate (const char* key);
} // namespace Linkora

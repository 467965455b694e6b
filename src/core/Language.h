#pragma once

// The short calls that start-up, the screens and the devices use for the language; the
// whole of it is VornLocale.
#include "VornLocale.h"

namespace Linkora
{
/** Chooses the user-interface language and sets up the translations; returns the language
    code (VornLocale::getLocaleName). Message thread, once at start-up. */
juce::String initialiseLanguage();

/** The translation of a message key ("ButtonText::QUIT"): VornLocale::translate. */
juce::String translate (const char* key);
} // namespace Linkora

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

/** The text with each "%s" in turn replaced by the next value. A value is never searched
    again, so a device name holding "%s" stays as it is; a translation never runs printf, so
    a stray "%" in it cannot read past the values. Places beyond the values stay. */
juce::String fillPlaceholders (const juce::String& text, const juce::StringArray& values);
} // namespace Linkora

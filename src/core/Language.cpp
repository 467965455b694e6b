/*
 * Hands language choice and lookup to VornLocale, and fills placeholders itself in one
 * left-to-right pass.
 */
#include "Language.h"

namespace Linkora
{
juce::String initialiseLanguage()
{
    VornLocale::selectLanguage();
    return VornLocale::getLocaleName();
}

juce::String translate (const char* key)
{
    return VornLocale::translate (key);
}

juce::String fillPlaceholders (const juce::String& text, const juce::StringArray& values)
{
    juce::String filled;
    int from = 0;
    for (const auto& value : values)
    {
        const int at = text.indexOf (from, "%s");
        // Values left over are dropped.
        if (at < 0)
            break;
        filled << text.substring (from, at) << value;
        // For "%s of %s" with "3" and "7", from goes 0, 2, 8, giving "3 of 7".
        from = at + 2;
    }
    return filled + text.substring (from);
}
} // namespace Linkora

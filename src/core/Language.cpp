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
} // namespace Linkora

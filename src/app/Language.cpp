/*
 * Looks message keys up in one fixed gettext domain and decodes the result as UTF-8 for JUCE.
 */
#include "Language.h"

#include <libintl.h>

namespace Linkora
{
namespace
{
constexpr const char* textDomain = "vornlinkora";
} // namespace

juce::String initialiseLanguage()
{
    return "en_US";
}

juce::String translate (const char* key)
{
    return juce::String::fromUTF8 (::dgettext (textDomain, key));
}
} // namespace Linkora

#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace Linkora
{
class VornTheme;

/** The registry's name of the waiting window's theme, worn while no device is attached. */
inline constexpr const char* waitingThemeName = "default";

/** Fills the registry with one theme per look (start-up, after the fonts). Which family wears
    which look is the device-family table's to say, not the registry's. Message thread. */
void buildThemeRegistry();

/** Deletes every theme and empties the registry (early in shutdown). Message thread. */
void destroyThemeRegistry();

/** The theme of a look by its name, any letter case ("original", "torvane", "zyl", or
    waitingThemeName); null for an unknown name. Message thread. */
VornTheme* findTheme (const juce::String& themeName);

/** The waiting window's theme: the one default, worn by whatever was given no theme of its
    own, so that a theme is never missing. Builds the registry if nobody has yet (a widget
    made on its own, as in a test). Message thread. */
VornTheme& defaultTheme();

/** The theme given, or the default one for none. */
const VornTheme& themeOrDefault (const VornTheme* theme);

/** The registry: lower-cased name to theme. */
const std::map<juce::String, VornTheme*>& themeRegistry();
} // namespace Linkora

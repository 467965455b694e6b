#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace Linkora
{
class VornTheme;

/** Fills the registry of device-family themes (start-up, after the fonts). Message thread. */
void buildThemeRegistry();

/** Deletes every theme once (shared themes stand under several names) and empties the
    registry (early in shutdown). Message thread. */
void destroyThemeRegistry();

/** The theme of a device family or product name, any letter case ("Torvane SE", "torvanese",
    "default" while no device is attached); null for an unknown name. Message thread. */
VornTheme* findTheme (const juce::String& productName);

/** The registry: lower-cased name to theme. */
const std::map<juce::String, VornTheme*>& themeRegistry();
} // namespace Linkora

/*
 * Keeps a map from lower-cased name to theme and owns the themes through its raw pointers:
 * buildThemeRegistry() creates them and destroyThemeRegistry() deletes them. What the lookups hand
 * out is good only until either is called, as building starts by destroying.
 */
#include "ThemeRegistry.h"

#include "Themes.h"

namespace Linkora
{
namespace
{
std::map<juce::String, VornTheme*>& registry()
{
    static std::map<juce::String, VornTheme*> themes;
    return themes;
}

// A second theme under one name would replace the first pointer without deleting it, so names must
// differ by more than letter case.
void add (const juce::String& name, VornTheme* theme) { registry()[name.toLowerCase()] = theme; }
} // namespace

void buildThemeRegistry()
{
    destroyThemeRegistry();
    // The waiting window's theme is called "nodevice"; the window asks for it by the
    // registry's own name for it.
    add (waitingThemeName, new NoDeviceTheme());
    for (VornTheme* look : std::initializer_list<VornTheme*> { new OrangeTheme(), new ZylTheme(), new TorvaneTheme() })
        add (look->getName(), look);
}

void destroyThemeRegistry()
{
    auto& themes = registry();
    for (const auto& entry : themes)
        delete entry.second;
    themes.clear();
}

VornTheme* findTheme (const juce::String& themeName)
{
    const auto& themes = registry();
    const auto it = themes.find (themeName.toLowerCase());
    return it == themes.end() ? nullptr : it->second;
}

VornTheme& defaultTheme()
{
    // A call after destroyThemeRegistry() also builds the registry anew.
    if (registry().empty())
        buildThemeRegistry();
    auto* theme = findTheme (waitingThemeName);
    jassert (theme != nullptr);
    return *theme;
}

const VornTheme& themeOrDefault (const VornTheme* theme) { return theme != nullptr ? *theme : defaultTheme(); }

const std::map<juce::String, VornTheme*>& themeRegistry() { return registry(); }
} // namespace Linkora

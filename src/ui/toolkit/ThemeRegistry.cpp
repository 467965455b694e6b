#include "ThemeRegistry.h"

#include "Themes.h"

#include <set>

namespace Linkora
{
namespace
{
std::map<juce::String, VornTheme*>& registry()
{
    static std::map<juce::String, VornTheme*> themes;
    return themes;
}
} // namespace

void buildThemeRegistry()
{
    destroyThemeRegistry();
    auto& themes = registry();
    themes["default"] = new NoDeviceTheme();

    auto* original = new OrangeTheme();
    themes["kestrow"] = original;
    themes["dalrit"] = original;

    themes["zylbase"] = new ZylTheme();

    // The wristbands' family names, and the product names the device manager reads from the
    // plug-ins for the same devices ("torvanese", and "sarkel", the minimal sibling).
    auto* wristband = new TorvaneTheme();
    for (const char* name : { "torvane se", "torvane", "torvanese", "sarkel" })
        themes[name] = wristband;
}

void destroyThemeRegistry()
{
    auto& themes = registry();
    std::set<VornTheme*> distinct;
    for (const auto& entry : themes)
        distinct.insert (entry.second);
    for (auto* theme : distinct)
        delete theme;
    themes.clear();
}

VornTheme* findTheme (const juce::String& productName)
{
    const auto& themes = registry();
    const auto it = themes.find (productName.toLowerCase());
    return it == themes.end() ? nullptr : it->second;
}

const std::map<juce::String, VornTheme*>& themeRegistry() { return registry(); }
} // namespace Linkora

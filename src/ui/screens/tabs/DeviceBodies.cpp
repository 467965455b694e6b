#include "DeviceBodies.h"
#include "dalrit/DalritTabs.h"
#include "devices/Device.h"
#include "kestrow/KestrowTabs.h"
#include "ostrel/OstrelTabs.h"
#include "torvane/TorvaneTabs.h"
#include "ui/toolkit/ThemeRegistry.h"

namespace Linkora
{
namespace
{
/** The attribute whose presence gives the shoe-sensor unit its display tab. */
constexpr const char* workoutLoopAttribute = "device.workoutLoop";

bool isKind (const juce::String& kindName, const char* kind) { return kindName.equalsIgnoreCase (kind); }
} // namespace

bool hasWorkoutLoop (Device& device) { return device.getAttributeValue (workoutLoopAttribute) != nullptr; }

std::vector<TabEntry> getBodyTabs (const juce::String& kindName, bool hasWorkoutLoop)
{
    if (isKind (kindName, "Torvane"))
        return TorvaneTabs::tabs();
    if (isKind (kindName, "Torvane SE") || isKind (kindName, "Sarkel"))
        return OstrelTabs::tabs();
    if (isKind (kindName, "Kestrow"))
        return KestrowTabs::tabs();
    if (isKind (kindName, "Zylbase"))
        return {};
    return DalritTabs::tabs (hasWorkoutLoop);
}

std::unique_ptr<BodyComponent> createDeviceBody (Device& device, const VornTheme* theme)
{
    const juce::String kind (device.getClassName());
    if (theme == nullptr)
        theme = findTheme (kind);
    if (isKind (kind, "Zylbase"))
        return nullptr;
    if (isKind (kind, "Torvane"))
        return std::make_unique<TorvaneBody> (theme);
    if (isKind (kind, "Torvane SE") || isKind (kind, "Sarkel"))
        return std::make_unique<OstrelBody> (theme);
    if (isKind (kind, "Kestrow"))
        return std::make_unique<KestrowBody> (theme);
    return std::make_unique<DalritBody> (theme, &device);
}
} // namespace Linkora

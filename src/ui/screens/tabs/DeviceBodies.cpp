#include "DeviceBodies.h"
#include "core/Language.h"
#include "devices/Device.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
namespace
{
const BodyTabEntry goal { "MainWindow::daily-goal", "dailygoal" };
const BodyTabEntry customize { "MainWindow::customize", "customize" };
const BodyTabEntry timeDate { "MainWindow::time-date", "time" };
const BodyTabEntry profile { "MainWindow::profile", "profile" };
const BodyTabEntry calibrate { "MainWindow::calibrate", "calibrate" };
const BodyTabEntry display { "MainWindow::customize", "display" };
const BodyTabEntry laps { "MainWindow::laps", "laps" };

/** The attribute whose presence gives the shoe-sensor unit its display tab. */
constexpr const char* workoutLoopAttribute = "device.workoutLoop";

bool isKind (const juce::String& kindName, const char* kind) { return kindName.equalsIgnoreCase (kind); }
} // namespace

bool hasWorkoutLoop (Device& device) { return device.getAttributeValue (workoutLoopAttribute) != nullptr; }

std::vector<BodyTabEntry> getBodyTabs (const juce::String& kindName, bool hasWorkoutLoop)
{
    if (isKind (kindName, "Torvane") || isKind (kindName, "Torvane SE") || isKind (kindName, "Sarkel"))
        return { goal, customize, timeDate, profile };
    if (isKind (kindName, "Kestrow"))
        return { profile, timeDate, customize, laps };
    if (isKind (kindName, "Zylbase"))
        return {};
    std::vector<BodyTabEntry> tabs { profile, timeDate, calibrate };
    if (hasWorkoutLoop)
        tabs.push_back (display);
    return tabs;
}

//==============================================================================
CaptionOnlyTab::CaptionOnlyTab (const VornTheme* theme, const juce::String& name, const juce::String& captionKey)
    : LinkoraTab (theme, name), m_captionKey (captionKey)
{
}

void CaptionOnlyTab::paint (juce::Graphics& g)
{
    const auto* theme = getTheme();
    const juce::Font font = theme != nullptr && theme->themeFont1() != nullptr ? *theme->themeFont1() : juce::Font (22.0f);
    g.setFont (font);
    g.setColour (theme != nullptr ? theme->themeColour28() : juce::Colour (119, 119, 119));
    g.drawText (translate (m_captionKey.toRawUTF8()), getLocalBounds().reduced (24, 18).removeFromTop ((int) font.getHeight() + 4),
                juce::Justification::centredLeft, true);
}

//==============================================================================
DeviceBody::DeviceBody (const VornTheme* theme, const juce::String& bodyName, const std::vector<BodyTabEntry>& tabs)
    : TabbedBody (theme, bodyName)
{
    for (const auto& entry : tabs)
        addTab (std::make_unique<CaptionOnlyTab> (theme, entry.tabName, entry.captionKey), entry.captionKey);
}

WristbandBody::WristbandBody (const VornTheme* theme, const juce::String& bodyName, const juce::String& kindName)
    : DeviceBody (theme, bodyName, getBodyTabs (kindName, false))
{
    layoutSideNav();
}

void WristbandBody::layoutSideNav()
{
    const auto* theme = getTheme();
    const int step = theme != nullptr ? theme->getSideNavButtonSize().y : 60;
    int y = 1;
    for (const auto& record : getRecords())
    {
        if (! record->button->isVisible())
            continue;
        record->button->setTopLeftPosition (0, y);
        y += step;
    }
}

TorvaneBody::TorvaneBody (const VornTheme* theme) : WristbandBody (theme, "torvane", "Torvane") {}

OstrelBody::OstrelBody (const VornTheme* theme) : WristbandBody (theme, "Torvane", "Torvane SE") {}

DalritBody::DalritBody (const VornTheme* theme, Device* device)
    : DeviceBody (theme, "dalrit", getBodyTabs ("Dalrit", device != nullptr && hasWorkoutLoop (*device)))
{
    layoutSideNav();
}

KestrowBody::KestrowBody (const VornTheme* theme) : DeviceBody (theme, "kestrow", getBodyTabs ("Kestrow", false))
{
    layoutSideNav();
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

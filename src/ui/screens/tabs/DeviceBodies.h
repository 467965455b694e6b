#pragma once

#include "TabbedBody.h"

#include <memory>
#include <vector>

namespace Linkora
{
class Device;

/** One tab of a device body: the message key of its side-navigation caption and its tab name. */
struct BodyTabEntry
{
    const char* captionKey;
    const char* tabName;
};

/** The tabs of a device family's body, in order; `hasWorkoutLoop` adds the shoe-sensor unit's
    display tab. Empty for a kind without a tabbed body (the sensor-puck charger). */
std::vector<BodyTabEntry> getBodyTabs (const juce::String& kindName, bool hasWorkoutLoop);

/** Whether the shoe-sensor unit has a workout loop (and so the display tab). */
bool hasWorkoutLoop (Device& device);

/**
    A settings page that is not built yet: an empty page with its caption. Each family's real
    tabs take its place one by one.
*/
class CaptionOnlyTab : public LinkoraTab
{
public:
    CaptionOnlyTab (const VornTheme* theme, const juce::String& name, const juce::String& captionKey);
    void paint (juce::Graphics& g) override;

private:
    juce::String m_captionKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionOnlyTab)
};

/** A device body built from its family's tab list. */
class DeviceBody : public TabbedBody
{
public:
    DeviceBody (const VornTheme* theme, const juce::String& bodyName, const std::vector<BodyTabEntry>& tabs);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceBody)
};

/** The wristbands' bodies: their buttons touch, in a column flush with the left edge. */
class WristbandBody : public DeviceBody
{
public:
    WristbandBody (const VornTheme* theme, const juce::String& bodyName, const juce::String& kindName);
    void layoutSideNav() override;
};

/** The first-generation wristband. */
class TorvaneBody : public WristbandBody
{
public:
    explicit TorvaneBody (const VornTheme* theme);
};

/** The second-generation wristband, also for Sarkel devices. */
class OstrelBody : public WristbandBody
{
public:
    explicit OstrelBody (const VornTheme* theme);
};

/** The shoe-sensor wrist unit; the display tab only when `device` has a workout loop. */
class DalritBody : public DeviceBody
{
public:
    DalritBody (const VornTheme* theme, Device* device);
};

/** The GPS sport watch. */
class KestrowBody : public DeviceBody
{
public:
    explicit KestrowBody (const VornTheme* theme);
};

/** The body for a device's kind ("Torvane", "Torvane SE", "Sarkel", "Kestrow", any other: the
    shoe-sensor unit), in `theme` (null: the family's theme from the registry); null for the
    sensor-puck charger ("Zylbase"), whose body is of another kind. Message thread. */
std::unique_ptr<BodyComponent> createDeviceBody (Device& device, const VornTheme* theme = nullptr);
} // namespace Linkora

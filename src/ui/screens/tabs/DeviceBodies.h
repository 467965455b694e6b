#pragma once

#include "TabEntry.h"
#include "dalrit/DalritBody.h"
#include "kestrow/KestrowBody.h"
#include "ostrel/OstrelBody.h"
#include "torvane/TorvaneBody.h"

#include <memory>
#include <vector>

namespace Linkora
{
class Device;

/** The tabs of a device family's body, in order, from the family's tab factory;
    `hasWorkoutLoop` adds the shoe-sensor unit's display tab. Empty for a kind without a
    tabbed body (the sensor-puck charger). */
std::vector<TabEntry> getBodyTabs (const juce::String& kindName, bool hasWorkoutLoop);

/** Whether the shoe-sensor unit has a workout loop (and so the display tab). */
bool hasWorkoutLoop (Device& device);

/** The body for a device's kind ("Torvane", "Torvane SE", "Sarkel", "Kestrow", any other: the
    shoe-sensor unit), in `theme` (null: the family's theme from the registry); null for the
    sensor-puck charger ("Zylbase"), whose body is of another kind. Message thread. */
std::unique_ptr<BodyComponent> createDeviceBody (Device& device, const VornTheme* theme = nullptr);
} // namespace Linkora

#pragma once

#include "DeviceBody.h"

namespace Linkora
{
/** The wristbands' bodies: their buttons touch, in a column flush with the left edge. */
class WristbandBody : public DeviceBody
{
public:
    WristbandBody (const VornTheme* theme, const juce::String& bodyName, const std::vector<TabEntry>& tabs);
    void layoutSideNav() override;
};
} // namespace Linkora

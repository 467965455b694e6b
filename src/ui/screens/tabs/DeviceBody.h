#pragma once

#include "TabEntry.h"
#include "TabbedBody.h"

#include <vector>

namespace Linkora
{
/** A device body built from its family's tab factory: each entry's tab, in order. */
class DeviceBody : public TabbedBody
{
public:
    DeviceBody (const VornTheme* theme, const juce::String& bodyName, const std::vector<TabEntry>& tabs);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceBody)
};
} // namespace Linkora

/*
 * Builds a device body and stacks its visible side-navigation buttons downwards from y = 1, one
 * themed button height apart.
 */
#include "WristbandBody.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
WristbandBody::WristbandBody (const VornTheme* theme, const juce::String& bodyName, const std::vector<TabEntry>& tabs)
    : DeviceBody (theme, bodyName, tabs)
{
    layoutSideNav();
}

void WristbandBody::layoutSideNav()
{
    const int step = getTheme().getSideNavButtonSize().y;
    int y = 1;
    for (const auto& record : getRecords())
    {
        // Skipped before y advances, so a hidden button leaves no gap.
        if (! record->button->isVisible())
            continue;
        record->button->setTopLeftPosition (0, y);
        y += step;
    }
}
} // namespace Linkora

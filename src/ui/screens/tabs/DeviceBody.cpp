/*
 * Fills a tabbed body by letting each entry make its own tab, in list order.
 */
#include "DeviceBody.h"

namespace Linkora
{
DeviceBody::DeviceBody (const VornTheme* theme, const juce::String& bodyName, const std::vector<TabEntry>& tabs)
    : TabbedBody (theme, bodyName)
{
    for (const auto& entry : tabs)
        addTab (entry.make (theme, entry), entry.captionKey);
}
} // namespace Linkora

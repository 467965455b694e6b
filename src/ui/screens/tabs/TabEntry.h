#pragma once

#include "LinkoraTab.h"

#include <memory>

namespace Linkora
{
class VornTheme;
struct TabEntry;

/** Makes the tab of an entry in the body's theme. */
using TabMaker = std::unique_ptr<LinkoraTab> (*) (const VornTheme* theme, const TabEntry& entry);

/**
    One settings tab of a device family's body: the message key that captions its
    side-navigation button, its tab name and how it is made. A family's tab factory lists its
    entries in the order the body shows them, so a new tab is its class and one line there.
*/
struct TabEntry
{
    const char* captionKey;
    const char* tabName;
    TabMaker make;
};

/** The maker of a tab class built from the theme alone, as every settings tab is. */
template <typename Tab>
std::unique_ptr<LinkoraTab> makeTab (const VornTheme* theme, const TabEntry&)
{
    return std::make_unique<Tab> (theme);
}
} // namespace Linkora

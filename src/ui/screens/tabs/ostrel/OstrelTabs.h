#pragma once

#include "ui/screens/tabs/TabEntry.h"

#include <vector>

namespace Linkora
{
/** The second-generation wristband's settings tabs (also a Sarkel device's): the first band's, with a customize tab of its own. */
class OstrelTabs
{
public:
    /** The tabs in the order the body shows them. */
    static std::vector<TabEntry> tabs ();
};
} // namespace Linkora

#pragma once

#include "ui/screens/tabs/TabEntry.h"

#include <vector>

namespace Linkora
{
/** The GPS sport watch's settings tabs. */
class KestrowTabs
{
public:
    /** The tabs in the order the body shows them. */
    static std::vector<TabEntry> tabs ();
};
} // namespace Linkora

#pragma once

#include "ui/screens/tabs/TabEntry.h"

#include <vector>

namespace Linkora
{
/** The first-generation wristband's settings tabs. */
class TorvaneTabs
{
public:
    /** The tabs in the order the body shows them. */
    static std::vector<TabEntry> tabs ();
};
} // namespace Linkora

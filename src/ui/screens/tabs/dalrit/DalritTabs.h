#pragma once

#include "ui/screens/tabs/TabEntry.h"

#include <vector>

namespace Linkora
{
/** The shoe-sensor wrist unit's settings tabs; the display tab only for a unit with a workout loop. */
class DalritTabs
{
public:
    /** The tabs in the order the body shows them. */
    static std::vector<TabEntry> tabs (bool hasWorkoutLoop);
};
} // namespace Linkora

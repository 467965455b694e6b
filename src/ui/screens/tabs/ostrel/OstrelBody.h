#pragma once

#include "ui/screens/tabs/WristbandBody.h"

namespace Linkora
{
/** The second-generation wristband's body, also for Sarkel devices, with the tabs its
    family's row lists. */
class OstrelBody : public WristbandBody
{
public:
    OstrelBody (const VornTheme* theme, const std::vector<TabEntry>& tabs);
};
} // namespace Linkora

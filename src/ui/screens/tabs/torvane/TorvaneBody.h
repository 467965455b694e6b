#pragma once

#include "ui/screens/tabs/WristbandBody.h"

namespace Linkora
{
/** The first-generation wristband's body, with the tabs its family's row lists. */
class TorvaneBody : public WristbandBody
{
public:
    TorvaneBody (const VornTheme* theme, const std::vector<TabEntry>& tabs);
};
} // namespace Linkora

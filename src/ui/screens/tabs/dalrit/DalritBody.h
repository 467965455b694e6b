#pragma once

#include "ui/screens/tabs/DeviceBody.h"

namespace Linkora
{
/** The shoe-sensor wrist unit's body, with the tabs its family's row lists (the display tab
    only for a unit with a workout loop). */
class DalritBody : public DeviceBody
{
public:
    DalritBody (const VornTheme* theme, const std::vector<TabEntry>& tabs);
};
} // namespace Linkora

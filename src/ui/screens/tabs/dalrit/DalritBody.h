#pragma once

#include "ui/screens/tabs/DeviceBody.h"

namespace Linkora
{
class Device;

/** The shoe-sensor wrist unit's body; the display tab only when `device` (may be null) has a workout loop. */
class DalritBody : public DeviceBody
{
public:
    DalritBody (const VornTheme* theme, Device* device);
};
} // namespace Linkora

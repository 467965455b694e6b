#pragma once

#include "ui/screens/tabs/DeviceBody.h"

namespace Linkora
{
class Device;

/** The GPS sport watch's body. */
class KestrowBody : public DeviceBody
{
public:
    explicit KestrowBody (const VornTheme* theme);
};
} // namespace Linkora

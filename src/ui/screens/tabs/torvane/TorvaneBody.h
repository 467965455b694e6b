#pragma once

#include "ui/screens/tabs/WristbandBody.h"

namespace Linkora
{
class Device;

/** The first-generation wristband's body. */
class TorvaneBody : public WristbandBody
{
public:
    explicit TorvaneBody (const VornTheme* theme);
};
} // namespace Linkora

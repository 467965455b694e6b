#pragma once

#include "ui/screens/tabs/WristbandBody.h"

namespace Linkora
{
class Device;

/** The second-generation wristband's body, also for Sarkel devices. */
class OstrelBody : public WristbandBody
{
public:
    explicit OstrelBody (const VornTheme* theme);
};
} // namespace Linkora

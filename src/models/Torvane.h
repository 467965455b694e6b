#pragma once

#include "BasicDeviceModel.h"

namespace Linkora
{
/** The device model of the "torvane" device type. */
class Torvane : public BasicDeviceModel
{
public:
    explicit Torvane (VornDevice_I* pluginDevice);

private:
    JUCE_DECLARE_NON_COPYABLE (Torvane)
};
} // namespace Linkora

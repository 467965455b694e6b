#pragma once

#include "BasicDeviceModel.h"

namespace Linkora
{
/** The device model of the "zylbase" device type. */
class Zyl : public BasicDeviceModel
{
public:
    explicit Zyl (VornDevice_I* pluginDevice);

private:
    JUCE_DECLARE_NON_COPYABLE (Zyl)
};
} // namespace Linkora

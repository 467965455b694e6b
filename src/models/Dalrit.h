#pragma once

#include "BasicDeviceModel.h"

namespace Linkora
{
/** The device model of the "dalrit" device type. */
class Dalrit : public BasicSportDeviceModel
{
public:
    explicit Dalrit (VornDevice_I* pluginDevice);

private:
    JUCE_DECLARE_NON_COPYABLE (Dalrit)
};
} // namespace Linkora

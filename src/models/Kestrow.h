#pragma once

#include "BasicDeviceModel.h"

namespace Linkora
{
/** The device model of the "kestrow" device type. */
class Kestrow : public BasicSportDeviceModel
{
public:
    explicit Kestrow (VornDevice_I* pluginDevice);

private:
    JUCE_DECLARE_NON_COPYABLE (Kestrow)
};
} // namespace Linkora

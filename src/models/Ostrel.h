#pragma once

#include "BasicDeviceModel.h"

namespace Linkora
{
/** The device model of the "torvanese" device type (the second-generation wristband). */
class Ostrel : public BasicDeviceModel
{
public:
    explicit Ostrel (VornDevice_I* pluginDevice);
    ~Ostrel() override;

protected:
    Ostrel (VornDevice_I* pluginDevice, const char* className, const char* nameImage);

private:
    JUCE_DECLARE_NON_COPYABLE (Ostrel)
};
} // namespace Linkora

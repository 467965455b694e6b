#pragma once

#include "Ostrel.h"

namespace Linkora
{
/** The device model of the "sarkel" device type: a second-generation wristband with its
    own name and device-name image. */
class Sarkel : public Ostrel
{
public:
    explicit Sarkel (VornDevice_I* pluginDevice);

private:
    JUCE_DECLARE_NON_COPYABLE (Sarkel)
};
} // namespace Linkora

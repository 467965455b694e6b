#pragma once

#include "devices/Device.h"

namespace Linkora
{
/**
    The device base of the models that have no periodic web check of their own (the
    wristbands until their checks are in place, and the charger): checks are never due and
    a check finds nothing changed.
*/
class DeviceWithoutWebChecks : public Device
{
public:
    using Device::Device;

    void scheduleWebCheck() override {}
    void startWebChecks() override {}
    void stopWebChecks() override {}
    bool isWebCheckDue() override { return false; }
    void configureNextWebCheck() override {}
    int checkWebForChangesProtoThread (juce::String&, bool& changed) override
    {
        changed = false;
        return 0;
    }
    int rebuildDesktopDataProtoThread() override { return 0; }
    /** No PIN of its own: ends at once without one. */
    int getPinProtoThread (int, bool& success, juce::String&) override
    {
        success = false;
        return 0;
    }
};
} // namespace Linkora

#pragma once

// A fake sensor-puck charger for the charger's screens: a plug-in device of the product
// "zylbase" that the device manager takes up as the charger's model, whose pucks are put in
// and pulled by writing "device.sensor-status" as the charger itself would.

#include "FakePluginDevice.h"
#include "devices/DeviceManager.h"

#include <vector>

namespace Linkora::Test
{
/** What one bay holds: nothing, a docked puck that is not ready yet, or a ready puck. */
struct Bay
{
    bool docked = false, ready = false;
    unsigned int battery = 0;
};

/** The fake charger's attributes for the bays, as the charger reports them. */
void setBays (FakePluginDevice& charger, Bay bay0, Bay bay1);

/** A ready puck charged to `battery` percent; an empty bay. */
inline Bay readyPuck (unsigned int battery = 100) { return { true, true, battery }; }
inline Bay dockedPuck() { return { true, false, 0 }; }
inline Bay emptyBay() { return {}; }

/** Attaches devices through the device manager's own notification, as a plug-in does. */
class FakeChargerAttachment
{
public:
    FakeChargerAttachment();
    ~FakeChargerAttachment();

    /** A new charger with both bays empty, serial number and puck versions filled. */
    static VornObjectPtr<FakePluginDevice> makeCharger();

    void attach (const VornObjectPtr<FakePluginDevice>& device);
    void detachLast();

    DeviceManager* manager = nullptr;
    std::vector<VornObjectPtr<FakePluginDevice>> attached;
};

/** Runs the message loop for a moment (delivers change messages and async calls). */
void pumpMessages (int milliseconds = 20);
} // namespace Linkora::Test

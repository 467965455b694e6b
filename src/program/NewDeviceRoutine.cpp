#include "NewDeviceRoutine.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/Device.h"

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraController";

int processNewDevice (Device& device)
{
    // The rest of the device's first pass joins here; until then it is taken up and its
    // firmware brought up to date.
    enum { waitForFirmwareUpdate = 1 };
    static int state = 0;
    static bool abandoned = false;

    LK_ROUTINE_BEGIN (state);
    LK_LOG (LogInfo, "processNewDevice: %s %s\n", device.getClassName(), device.getSerialNumber().toRawUTF8());
    abandoned = false;
    if (! Options::getInstance()->getBoolOption ("disable-firmware-update"))
    {
        LK_ROUTINE_CALL (state, waitForFirmwareUpdate, device.firmwareUpdateProtoThread (abandoned, false));
        if (abandoned || device.isDetached())
            LK_LOG (LogInfo, "processNewDevice: the device is left alone after its firmware update\n");
    }
    if (! abandoned && ! device.isDetached())
        getUserInterface().setState (MainWindowState::DeviceReady);
    LK_ROUTINE_END (state);
}
} // namespace Linkora

#include "BootBlockAvailability.h"

#include "AttributeKeys.h"
#include "Device.h"
#include "core/Log.h"
#include "platform/UsbTree.h"

#include <cstdio>
#include <exception>
#include <iterator>

static constexpr const char* kLogSource = "DeviceManager";

namespace Linkora
{
namespace
{
/** The id text of a wristband in its boot block. */
constexpr const char* bootBlockIdText = "VID_5C7E&PID_3A91";

/** Host controllers below which the band's boot block is not reachable, as
    "VENDOR_%04x&DEV_%04x&SUBSYS_%04x&REV_%d" of their PCI numbers. */
constexpr const char* controllerBlackList[] = { "VENDOR_104c&DEV_8241&SUBSYS_80401b5b&REV_2" };

std::string controllerIdText (const Platform::UsbTreeNode& controller)
{
    const auto& ids = controller.getPciIds();
    char text[255];
    std::snprintf (text, sizeof (text), "VENDOR_%04x&DEV_%04x&SUBSYS_%04x&REV_%d", (unsigned) ids.vendor,
                   (unsigned) ids.device, (unsigned) ids.subsystem, (int) ids.revision);
    return text;
}

// Texts made by the formats above are ASCII: the comparison must not depend on the locale.
bool equalsIgnoringCase (const std::string& a, const char* b)
{
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;
    return i == a.size() && b[i] == '\0';
}

// Searches the controllers' branches in walk order; the first one holding the band
// decides, the others are not searched.
void decideFromTopology (Device& device, const Platform::UsbTree& tree)
{
    for (const auto& controller : tree.getControllers())
    {
        const Platform::UsbTreeNode* node = controller->findByVidPid (bootBlockIdText);
        if (node == nullptr)
            continue;

        const std::string controllerId = controllerIdText (*controller);
        LK_LOG (LogInfo, "Found node %s, with VID_PID = %s, whose owning controller had the following ID string: %s\n",
                Platform::usbNodeLocationName (*node).c_str(), node->getIdText().c_str(), controllerId.c_str());
        for (int i = 0; i < (int) std::size (controllerBlackList); ++i)
        {
            if (equalsIgnoringCase (controllerId, controllerBlackList[i]))
            {
                LK_LOG (LogInfo, "ControllerId matches ControllerBlackList[%d] entry %s\n", i, controllerBlackList[i]);
                device.m_isBootBlockAvailable = false;
                LK_LOG (LogInfo, "Marking bootblock operation as 'unavailable'\n");
                return;
            }
        }
        LK_LOG (LogInfo, "Marking bootblock operation as 'available'\n");
        return;
    }
    LK_LOG (LogInfo, "Didn't find Torvane's target string %s\n", bootBlockIdText);
    LK_LOG (LogInfo, "By default, bootblock operation is available\n");
}
} // namespace

void isBootBlockAvailable (Device& device, const std::string& sysfsRoot)
{
    device.m_isBootBlockAvailable = true;
    Platform::UsbTree tree;
    try
    {
        // Walked also when the answer does not depend on it: the controller lines are
        // what a support engineer reads first in a user's log.
        Platform::scanUsbHostControllers (tree, sysfsRoot);
        for (const auto& controller : tree.getControllers())
            LK_LOG (LogInfo, "Controller %s, driverKey= %s\n", controller->getDevicePath().c_str(),
                    controller->getDriverKey().c_str());

        if (device.isInBootBlock())
        {
            LK_LOG (LogInfo, "returning m_isBootBlockAvailable == true, since we are currently in bootblock mode...\n");
            return;
        }
        if (! device.getAttributeAsBoolean (Keys::bootloaderVersionUnknown, true))
        {
            LK_LOG (LogInfo, "When the bootblock version is available, bootblock operation is available\n");
            return;
        }
        LK_LOG (LogInfo, "Searching for torvane, because the bootloader version is unknown\n");
        decideFromTopology (device, tree);
    }
    catch (const std::exception& failure)
    {
        // The walk's failures and anything the platform throws meanwhile: the decision is
        // advisory, so it falls back to the answer that lets the update go on.
        LK_LOG (LogError, "Exception occurred while building or checking the USB tree: %s\n", failure.what());
        LK_LOG (LogInfo, "By default, bootblock operation is considered available\n");
    }
}
} // namespace Linkora

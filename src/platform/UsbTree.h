#pragma once

#include "UsbTreeNode.h"

#include <memory>
#include <string>
#include <vector>

namespace Linkora::Platform
{
/**
    The USB topology of this computer as one walk found it: the host controllers, each with
    its root hubs, external hubs and the devices on their ports. Built by
    scanUsbHostControllers, used for one decision and thrown away; it owns every node.

    Nodes are numbered per depth in the order the walk makes them, so a node's location
    name ("L2N1") says where in the walk it was met.
*/
class UsbTree
{
public:
    UsbTree();
    ~UsbTree();

    /** Forgets every node and restarts the numbering. */
    void clear();

    /** Makes the next host controller (depth 0) and appends it. */
    UsbTreeNode& addController (std::string name, std::string devicePath);

    /** Makes a hub or device one level below `parent` on `port`, numbered next at its depth. */
    UsbTreeNode& addChild (UsbTreeNode& parent, UsbTreeNode::Kind kind, int port, std::string name,
                           std::string devicePath);

    /** The host controllers in the order the walk found them. */
    const std::vector<std::unique_ptr<UsbTreeNode>>& getControllers() const { return m_controllers; }

    /** How many nodes were made at `depth` (0 for a depth never reached). */
    int getNodeCount (int depth) const;
    /** Root and external hubs made. */
    int getHubCount() const { return m_hubCount; }
    int getDeviceCount() const { return m_deviceCount; }

private:
    int takeNextNumber (int depth);

    std::vector<std::unique_ptr<UsbTreeNode>> m_controllers;
    std::vector<int> m_countPerDepth;
    int m_hubCount = 0;
    int m_deviceCount = 0;

    UsbTree (const UsbTree&) = delete;
    UsbTree& operator= (const UsbTree&) = delete;
};

/**
    Builds `tree` afresh from the sysfs mounted at `sysfsRoot`.

    The root hubs are "<root>/bus/usb/devices/usb<bus>", taken in bus order; the folder that
    holds a root hub is its host controller, whose PCI numbers are read when it is on PCI (a
    controller elsewhere, such as a platform device, keeps zero numbers and is walked all the
    same). A controller with several root hubs (USB 2 and USB 3 of one xHCI) has them on
    ports 1, 2, ... in bus order. Each hub's connected ports get their nodes, in port order,
    before any hub below it is walked.

    A sysfs without USB ("<root>/bus/usb/devices" absent) gives an empty tree. Anything that
    cannot be read or understood throws UsbTreeError naming the path (and errno); the tree
    then holds what was built so far.
*/
void scanUsbHostControllers (UsbTree& tree, const std::string& sysfsRoot = "/sys");
} // namespace Linkora::Platform

/*
 * Builds the USB topology from sysfs. scanUsbHostControllers finds the root hubs, makes one
 * controller node per parent folder and hands each root hub to enumerateHub, which makes nodes for
 * the connected ports and then recurses into the hubs among them. The nodes are made through
 * addController and addChild, so the per-depth numbers follow the order of the walk. The reading
 * helpers report failure by throwing UsbTreeError, which ends the walk and leaves the nodes made
 * so far.
 */
#include "UsbTree.h"

#include "UsbTreeError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Linkora::Platform
{
UsbTree::UsbTree() = default;
UsbTree::~UsbTree() = default;

void UsbTree::clear()
{
    m_controllers.clear();
    m_countPerDepth.clear();
    m_hubCount = 0;
    m_deviceCount = 0;
}

// The counter is raised before it is returned, so numbers start at 1. With two depths counted so
// far, the first node at depth 2 grows the list to three entries and gets number 1. `depth` must
// not be negative.
int UsbTree::takeNextNumber (int depth)
{
    if ((int) m_countPerDepth.size() <= depth)
        m_countPerDepth.resize ((size_t) depth + 1, 0);
    return ++m_countPerDepth[(size_t) depth];
}

int UsbTree::getNodeCount (int depth) const
{
    return depth >= 0 && depth < (int) m_countPerDepth.size() ? m_countPerDepth[(size_t) depth] : 0;
}

// A controller sits on no port and gets port 0; it counts neither as a hub nor as a device. The
// reference stays valid when the list grows, as the list holds pointers to the nodes.
UsbTreeNode& UsbTree::addController (std::string name, std::string devicePath)
{
    m_controllers.push_back (std::make_unique<UsbTreeNode> (UsbTreeNode::hostController, 0, 0, takeNextNumber (0),
                                                            std::move (name), std::move (devicePath)));
    return *m_controllers.back();
}

UsbTreeNode& UsbTree::addChild (UsbTreeNode& parent, UsbTreeNode::Kind kind, int port, std::string name,
                                std::string devicePath)
{
    const int depth = parent.getDepth() + 1;
    (kind == UsbTreeNode::hub ? m_hubCount : m_deviceCount)++;
    return parent.addChild (
        std::make_unique<UsbTreeNode> (kind, port, depth, takeNextNumber (depth), std::move (name), std::move (devicePath)));
}

//==============================================================================
namespace
{
constexpr unsigned long hubDeviceClass = 0x09;

// A sysfs attribute's text up to its line end. Attribute files are small; one read gives
// the whole value.
std::string readAttribute (const fs::path& file)
{
    const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw UsbTreeError ("Failed opening %s, with errno=%d", file.c_str(), errno);
    char buffer[128];
    const ssize_t length = ::read (fd, buffer, sizeof (buffer) - 1);
    // Saved at once, because close may overwrite errno before the message is made.
    const int readError = errno;
    ::close (fd);
    if (length < 0)
        throw UsbTreeError ("Failed reading %s, with errno=%d", file.c_str(), readError);
    std::string text (buffer, (size_t) length);
    // Without a line end the search gives npos, and substr then keeps the whole text.
    return text.substr (0, text.find_first_of ("\r\n"));
}

// The whole text has to be the number. In base 16 strtoul takes "0x8086" and "8086" alike.
unsigned long readNumber (const fs::path& file, int base, unsigned long largest)
{
    const std::string text = readAttribute (file);
    // strtoul reports overflow through errno but does not reset it on success, so an older error
    // would look like a failure here.
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul (text.c_str(), &end, base);
    // Empty text would otherwise pass as 0, and strtoul accepts a minus sign and negates in
    // unsigned arithmetic. Trailing characters, as in "12x", leave `end` short of the terminator.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || value > largest)
        throw UsbTreeError ("Failed scanning %s ('%s') for a %s number", file.c_str(), text.c_str(),
                            base == 16 ? "hexadecimal" : "decimal");
    return value;
}

// The end of a symbolic link (made canonical), as sysfs links a device to its driver and
// its bus.
fs::path resolve (const fs::path& path, const char* what)
{
    std::error_code error;
    fs::path target = fs::canonical (path, error);
    if (error)
        throw UsbTreeError ("Failed resolving %s (%s), with errno=%d", path.c_str(), what, error.value());
    return target;
}

// The "subsystem" link leads to the bus folder, whose last part is the bus name. A link that
// cannot be resolved counts as "not on PCI" instead of throwing.
bool isOnPci (const fs::path& controllerFolder)
{
    std::error_code error;
    const fs::path bus = fs::canonical (controllerFolder / "subsystem", error);
    return ! error && bus.filename() == "pci";
}

UsbTreeNode::PciIds readPciIds (const fs::path& folder)
{
    UsbTreeNode::PciIds ids;
    ids.vendor = (std::uint32_t) readNumber (folder / "vendor", 16, 0xffff);
    ids.device = (std::uint32_t) readNumber (folder / "device", 16, 0xffff);
    const auto subsystemVendor = readNumber (folder / "subsystem_vendor", 16, 0xffff);
    const auto subsystemDevice = readNumber (folder / "subsystem_device", 16, 0xffff);
    // Device 0x8040 and vendor 0x1b5b give 0x80401b5b; the 0xffff limit on both keeps the halves
    // from overlapping.
    ids.subsystem = (std::uint32_t) (subsystemDevice << 16 | subsystemVendor);
    ids.revision = (std::uint32_t) readNumber (folder / "revision", 16, 0xff);
    return ids;
}

// The name prefix of the devices on a hub's ports: "<bus>-" below root hub "usb<bus>",
// "<hub name>." below any other hub; the port number follows it.
std::string childNamePrefix (const std::string& hubName)
{
    // "usb3" gives "3-", so its port 2 is "3-2"; that hub gives "3-2.", so its port 4 is "3-2.4".
    if (hubName.compare (0, 3, "usb") == 0)
        return hubName.substr (3) + "-";
    return hubName + ".";
}

// The port a name gives when it is `prefix` followed by digits only (interface folders
// such as "1-2:1.0" and everything else answer 0).
int portOf (const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare (0, prefix.size(), prefix) != 0)
        return 0;
    const std::string digits = name.substr (prefix.size());
    // With prefix "1-", the name "1-2.3" leaves "2.3" and is refused: it belongs to the hub "1-2".
    // Three digits at most keep atoi within int.
    if (digits.size() > 3 || digits.find_first_not_of ("0123456789") != std::string::npos)
        return 0;
    return std::atoi (digits.c_str());
}

// The hub's connected ports and the device folder on each.
std::map<int, fs::path> listPorts (const UsbTreeNode& hub)
{
    const std::string prefix = childNamePrefix (hub.getName());
    std::map<int, fs::path> ports;
    std::error_code error;
    // Opening and stepping both report through `error`, which ends the loop; the check after it
    // throws, so a partial list is never returned.
    fs::directory_iterator entries (hub.getDevicePath(), error);
    for (; ! error && entries != fs::directory_iterator(); entries.increment (error))
        if (const int port = portOf (entries->path().filename(), prefix); port > 0)
            ports[port] = entries->path();
    if (error)
        throw UsbTreeError ("Failed to open hub %s at %s, with errno=%d", usbNodeLocationName (hub).c_str(),
                            hub.getDevicePath().c_str(), error.value());
    return ports;
}

// Works in two passes, ports first and hubs below second. If the first root hub walked has a hub
// on port 1 and a device on port 4, they become L2N1 and L2N2, and whatever hangs from that hub
// starts at L3N1.
void enumerateHub (UsbTree& tree, UsbTreeNode& hub)
{
    const std::map<int, fs::path> connected = listPorts (hub);
    // Bounds the loop below: a folder whose port lies beyond this count gets no node.
    const int portCount = (int) readNumber (fs::path (hub.getDevicePath()) / "maxchild", 10, 255);

    // Every port of this hub is numbered before any hub below it is opened.
    std::vector<UsbTreeNode*> childHubs;
    for (int port = 1; port <= portCount; ++port)
    {
        const auto found = connected.find (port);
        if (found == connected.end())
            continue;
        const fs::path& folder = found->second;
        // The ids and the class are read before the node is made, so a failed read throws without
        // leaving a device that lacks its id text.
        const auto vendorId = (std::uint16_t) readNumber (folder / "idVendor", 16, 0xffff);
        const auto productId = (std::uint16_t) readNumber (folder / "idProduct", 16, 0xffff);
        const bool isHub = readNumber (folder / "bDeviceClass", 16, 0xff) == hubDeviceClass;
        UsbTreeNode& node = tree.addChild (hub, isHub ? UsbTreeNode::hub : UsbTreeNode::device, port,
                                           folder.filename(), folder);
        node.setUsbIds (vendorId, productId);
        // The pointer survives later additions to the parent, whose list may move its entries but
        // not the nodes they own.
        if (isHub)
            childHubs.push_back (&node);
    }
    for (UsbTreeNode* child : childHubs)
        enumerateHub (tree, *child);
}

struct RootHub
{
    unsigned long bus;
    fs::path folder;
};

// The root hubs "usb<bus>" in bus order, their links resolved to their device folders.
std::vector<RootHub> findRootHubs (const fs::path& devicesFolder)
{
    std::vector<RootHub> rootHubs;
    std::error_code error;
    fs::directory_iterator entries (devicesFolder, error);
    for (; ! error && entries != fs::directory_iterator(); entries.increment (error))
    {
        const std::string name = entries->path().filename();
        // portOf serves for bus numbers too: "usb12" gives 12, while "1-2" lacks the prefix and
        // gives 0.
        if (const int bus = portOf (name, "usb"); bus > 0)
            rootHubs.push_back ({ (unsigned long) bus, resolve (entries->path(), "root hub") });
    }
    if (error)
        throw UsbTreeError ("Failed listing %s, with errno=%d", devicesFolder.c_str(), error.value());
    // Directory order is unspecified, and sorting by name would put usb10 before usb2.
    std::sort (rootHubs.begin(), rootHubs.end(), [] (const RootHub& a, const RootHub& b) { return a.bus < b.bus; });
    return rootHubs;
}

UsbTreeNode& makeController (UsbTree& tree, const fs::path& folder)
{
    UsbTreeNode& controller = tree.addController (folder.filename(), folder);
    // The last part of the resolved link is the driver's name. A controller without a driver link
    // throws here, when its node is already in the tree.
    controller.setDriverKey (resolve (folder / "driver", "host controller driver").filename());
    if (isOnPci (folder))
        controller.setPciIds (readPciIds (folder));
    return controller;
}
} // namespace

void scanUsbHostControllers (UsbTree& tree, const std::string& sysfsRoot)
{
    tree.clear();
    const fs::path devicesFolder = fs::path (sysfsRoot) / "bus" / "usb" / "devices";
    std::error_code error;
    if (! fs::exists (devicesFolder, error))
        return;  // no USB here: nothing to find

    // Root hubs come in bus order; those of one controller stay together under one node.
    std::map<fs::path, UsbTreeNode*> controllers;
    for (const RootHub& rootHub : findRootHubs (devicesFolder))
    {
        // The root hub's link was resolved, so this parent is the controller's real folder and not
        // the "devices" folder that lists the links.
        const fs::path controllerFolder = rootHub.folder.parent_path();
        // A folder met for the first time gets a null entry; the reference lets the new node be
        // stored in that same entry.
        UsbTreeNode*& controller = controllers[controllerFolder];
        if (controller == nullptr)
            controller = &makeController (tree, controllerFolder);
        // Counted before the hub is added, so a controller's first root hub gets port 1 and its
        // second port 2.
        const int port = (int) controller->getChildCount() + 1;
        UsbTreeNode& hub = tree.addChild (*controller, UsbTreeNode::hub, port, rootHub.folder.filename(), rootHub.folder);
        enumerateHub (tree, hub);
    }
}
} // namespace Linkora::Platform

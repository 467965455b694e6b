#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Linkora::Platform
{
/**
    One node of the USB topology: a host controller, a hub (a controller's root hub or an
    external one) or a device on a hub's port. A node owns its children.

    Nodes are made by UsbTree, which gives each its depth and its number; the walk fills in
    the controller's PCI numbers and the USB ids of hubs and devices.
*/
class UsbTreeNode
{
public:
    enum Kind
    {
        hostController = 0,
        hub = 1,
        device = 2
    };

    /** The numbers that identify a host controller's PCI function. `subsystem` is the
        subsystem device id in the high 16 bits over the subsystem vendor id, as a 32-bit
        subsystem id is usually written ("80401b5b"). All zero for a controller not on PCI. */
    struct PciIds
    {
        std::uint32_t vendor = 0;
        std::uint32_t device = 0;
        std::uint32_t subsystem = 0;
        std::uint32_t revision = 0;
    };

    using Children = std::vector<std::pair<int, std::unique_ptr<UsbTreeNode>>>;

    /** `name` is the node's sysfs name ("0000:00:14.0", "usb1", "1-2.3"); `devicePath` its
        sysfs device folder. */
    UsbTreeNode (Kind kind, int port, int depth, int number, std::string name, std::string devicePath);
    ~UsbTreeNode();

    /** Adopts a child on its port, after any child already on a lower or the same port, and
        makes this node its parent. Answers the child. */
    UsbTreeNode& addChild (std::unique_ptr<UsbTreeNode> child);

    //==============================================================================
    Kind getKind() const { return m_kind; }
    /** Null for a host controller. */
    const UsbTreeNode* getParent() const { return m_parent; }
    /** The host controller at the top of this node's branch (the node itself for a controller). */
    const UsbTreeNode* getRootController() const { return m_rootController; }
    /** The port on the parent hub; a controller's root hubs sit on ports 1, 2, ... */
    int getPort() const { return m_port; }
    /** 0 for a host controller, the parent's depth plus 1 otherwise. */
    int getDepth() const { return m_depth; }
    /** Count of the nodes made at this depth over the whole walk, this one included. */
    int getNumber() const { return m_number; }
    bool isLeaf() const { return m_children.empty(); }
    std::size_t getChildCount() const { return m_children.size(); }
    /** (port, node) pairs in port order. */
    const Children& getChildren() const { return m_children; }
    const std::string& getName() const { return m_name; }
    const std::string& getDevicePath() const { return m_devicePath; }

    //==============================================================================
    // A host controller's own values

    /** The name of the driver the controller is bound to ("xhci_hcd"). */
    const std::string& getDriverKey() const { return m_driverKey; }
    void setDriverKey (std::string driverKey) { m_driverKey = std::move (driverKey); }
    const PciIds& getPciIds() const { return m_pciIds; }
    void setPciIds (const PciIds& ids) { m_pciIds = ids; }

    //==============================================================================
    // A hub's or device's USB ids

    /** Stores the ids and the id text made of them, "VID_xxxx&PID_xxxx" in capital hex. */
    void setUsbIds (std::uint16_t vendorId, std::uint16_t productId);
    std::uint16_t getVendorId() const { return m_vendorId; }
    std::uint16_t getProductId() const { return m_productId; }
    /** Empty until setUsbIds (a root hub keeps none). */
    const std::string& getIdText() const { return m_idText; }

    /** The first node of this branch, this node first, then depth first in port order,
        whose id text equals `idText` without regard to case; null when none does. Throws
        UsbTreeError when it meets a device without id text. */
    const UsbTreeNode* findByVidPid (const std::string& idText) const;

private:
    const Kind m_kind;
    const UsbTreeNode* m_parent = nullptr;
    const UsbTreeNode* m_rootController = this;
    const int m_port;
    const int m_depth;
    const int m_number;
    Children m_children;
    const std::string m_name;
    const std::string m_devicePath;

    std::string m_driverKey;
    PciIds m_pciIds;

    std::uint16_t m_vendorId = 0;
    std::uint16_t m_productId = 0;
    std::string m_idText;

    UsbTreeNode (const UsbTreeNode&) = delete;
    UsbTreeNode& operator= (const UsbTreeNode&) = delete;
};

/** "L<depth>N<number>": how messages name a node. */
std::string usbNodeLocationName (const UsbTreeNode& node);
} // namespace Linkora::Platform

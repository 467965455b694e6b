// The USB topology walk over fake sysfs trees: what each node holds, how nodes are
// numbered, in which order hubs are opened, and how unreadable trees fail.
#include "FakeSysfs.h"
#include "TestSupport.h"
#include "platform/UsbTree.h"
#include "platform/UsbTreeError.h"

#include <functional>

namespace Linkora::Test
{
using Platform::UsbTree;
using Platform::UsbTreeError;
using Platform::UsbTreeNode;

namespace
{
/** Every node of the tree by its name, with the location name it was given. */
void collect (const UsbTreeNode& node, std::map<std::string, const UsbTreeNode*>& out)
{
    // The name is the key, so a second node of the same name would replace the first and show up
    // as a missing node in the size check of the numbering test.
    out[node.getName()] = &node;
    for (const auto& child : node.getChildren())
        collect (*child.second, out);
}

// The map holds plain pointers into the tree, so it must not outlive it.
std::map<std::string, const UsbTreeNode*> nodesByName (const UsbTree& tree)
{
    std::map<std::string, const UsbTreeNode*> nodes;
    for (const auto& controller : tree.getControllers())
        collect (*controller, nodes);
    return nodes;
}
} // namespace

/**
    An xHCI controller on PCI with two root hubs and a platform controller with one:

      0000:00:14.0  usb1  1-1 hub   1-1.1 hub   1-1.1.2 device
                                    1-1.2 device
                          1-2 hub   1-2.1 device
                          1-3 device            (port 4 empty)
                    usb2  2-1 device
      dummy_hcd.0   usb3  3-1 device

    The folders are made out of port order, so the walk cannot lean on listing order.
*/
class UsbTreeWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The five numbers are read back below as vendor, device, subsystem vendor, subsystem
        // device and revision. The last number of a hub or root hub is its port count, which may
        // exceed the ports in use: 1-1 has four and fills two.
        sysfs.pciController ("0000:00:14.0", { 0x104c, 0x8241, 0x1b5b, 0x8040, 0x02 })
            .platformController ("dummy_hcd.0", "dummy_hcd")
            .rootHub (3, "dummy_hcd.0", 1)
            .device ("3-1", 0x1234, 0x0001)
            .rootHub (1, "0000:00:14.0", 4)
            .device ("1-3", 0x046d, 0xc52b)
            .hub ("1-2", 0x05e3, 0x0610, 2)
            .device ("1-2.1", 0x5c7e, 0x3a91)
            .hub ("1-1", 0x05e3, 0x0610, 4)
            .device ("1-1.2", 0x0bda, 0x8153)
            .hub ("1-1.1", 0x2109, 0x2813, 2)
            .device ("1-1.1.2", 0x5c7e, 0x3a91)
            .rootHub (2, "0000:00:14.0", 2)
            .device ("2-1", 0xabcd, 0xef01);
    }

    std::filesystem::path root() const { return sysfs.root(); }

    FakeSysfs sysfs;
};

TEST_F (UsbTreeWalkTest, ControllersCarryTheirPciNumbersDriverAndFolder)
{
    UsbTree tree;
    Platform::scanUsbHostControllers (tree, root());
    ASSERT_EQ (tree.getControllers().size(), 2u);

    const UsbTreeNode& pci = *tree.getControllers()[0];
    EXPECT_EQ (pci.getKind(), UsbTreeNode::hostController);
    EXPECT_EQ (pci.getName(), "0000:00:14.0");
    // The expected side is resolved through canonical, so the walk must report a path with no
    // links left in it.
    EXPECT_EQ (std::filesystem::path (pci.getDevicePath()), std::filesystem::canonical (sysfs.folderOf ("0000:00:14.0")));
    EXPECT_EQ (pci.getDriverKey(), "xhci_hcd");
    EXPECT_EQ (pci.getPciIds().vendor, 0x104cu);
    EXPECT_EQ (pci.getPciIds().device, 0x8241u);
    // (0x8040 << 16) | 0x1b5b gives 0x80401b5b.
    EXPECT_EQ (pci.getPciIds().subsystem, 0x80401b5bu);  // subsystem device over subsystem vendor
    EXPECT_EQ (pci.getPciIds().revision, 2u);
    // A controller is the top of its branch: it has no parent and counts as its own root.
    EXPECT_EQ (pci.getParent(), nullptr);
    EXPECT_EQ (pci.getRootController(), &pci);

    // Not on PCI: walked all the same, with zero numbers.
    const UsbTreeNode& other = *tree.getControllers()[1];
    EXPECT_EQ (other.getName(), "dummy_hcd.0");
    EXPECT_EQ (other.getDriverKey(), "dummy_hcd");
    EXPECT_EQ (other.getPciIds().vendor, 0u);
    EXPECT_EQ (other.getPciIds().subsystem, 0u);
    EXPECT_EQ (other.getChildCount(), 1u);
}

TEST_F (UsbTreeWalkTest, NodesAreNumberedPerDepthInWalkOrder)
{
    UsbTree tree;
    Platform::scanUsbHostControllers (tree, root());
    const auto nodes = nodesByName (tree);

    // location reads as the depth, then a number counted over the whole tree at that depth rather
    // than per hub or controller. port is the hub port for ordinary nodes; for a root hub it is
    // the place among its controller's root hubs, so usb2 has 2 but usb3 has 1.
    struct Case
    {
        const char* name;
        const char* location;
        UsbTreeNode::Kind kind;
        int port;
        const char* parent;
        const char* controller;
    };
    const char* xhci = "0000:00:14.0";
    const char* dummy = "dummy_hcd.0";
    // The rows go depth first, but the numbers follow the order of creation. Opening usb1 numbers
    // its three ports L2N1 to L2N3; then 1-1 is opened and gives L3N1 and L3N2, 1-1.1 below it
    // gives L4N1, and only after that does 1-2 give 1-2.1 the number L3N3. The counters run on
    // across root hubs and controllers, which makes 2-1 L2N4 and 3-1 L2N5.
    const Case cases[] = {
        { xhci, "L0N1", UsbTreeNode::hostController, 0, nullptr, xhci },
        { "usb1", "L1N1", UsbTreeNode::hub, 1, xhci, xhci },
        { "1-1", "L2N1", UsbTreeNode::hub, 1, "usb1", xhci },
        { "1-2", "L2N2", UsbTreeNode::hub, 2, "usb1", xhci },
        { "1-3", "L2N3", UsbTreeNode::device, 3, "usb1", xhci },
        { "1-1.1", "L3N1", UsbTreeNode::hub, 1, "1-1", xhci },
        { "1-1.2", "L3N2", UsbTreeNode::device, 2, "1-1", xhci },
        { "1-1.1.2", "L4N1", UsbTreeNode::device, 2, "1-1.1", xhci },
        { "1-2.1", "L3N3", UsbTreeNode::device, 1, "1-2", xhci },
        { "usb2", "L1N2", UsbTreeNode::hub, 2, xhci, xhci },  // the controller's second root hub
        { "2-1", "L2N4", UsbTreeNode::device, 1, "usb2", xhci },
        { dummy, "L0N2", UsbTreeNode::hostController, 0, nullptr, dummy },
        { "usb3", "L1N3", UsbTreeNode::hub, 1, dummy, dummy },
        { "3-1", "L2N5", UsbTreeNode::device, 1, "usb3", dummy },
    };
    // Equal sizes, together with the lookup of each row's name below, show that the tree holds no
    // node beyond the table.
    ASSERT_EQ (nodes.size(), std::size (cases));
    for (const auto& c : cases)
    {
        ASSERT_EQ (nodes.count (c.name), 1u) << c.name;
        const UsbTreeNode& node = *nodes.at (c.name);
        EXPECT_EQ (Platform::usbNodeLocationName (node), c.location) << c.name;
        EXPECT_EQ (node.getKind(), c.kind) << c.name;
        EXPECT_EQ (node.getPort(), c.port) << c.name;
        EXPECT_EQ (node.getParent(), c.parent != nullptr ? nodes.at (c.parent) : nullptr) << c.name;
        EXPECT_EQ (node.isLeaf(), node.getKind() == UsbTreeNode::device) << c.name;
        EXPECT_EQ (node.getRootController(), nodes.at (c.controller)) << c.name;
    }
    // 1-1, 1-2, 1-3, 2-1 and 3-1 sit at depth 2. Controllers count neither as hubs nor as devices,
    // so the fourteen nodes split into two, six and six.
    EXPECT_EQ (tree.getNodeCount (2), 5);
    EXPECT_EQ (tree.getHubCount(), 6);  // three root hubs, three external ones
    EXPECT_EQ (tree.getDeviceCount(), 6);
}

TEST_F (UsbTreeWalkTest, ChildrenAreInPortOrderWithTheirIdTextInCapitals)
{
    UsbTree tree;
    Platform::scanUsbHostControllers (tree, root());
    const auto nodes = nodesByName (tree);

    std::vector<std::pair<int, std::string>> children;
    for (const auto& child : nodes.at ("usb1")->getChildren())
        children.emplace_back (child.first, child.second->getName());
    // The fixture makes 1-3 before 1-2 and 1-2 before 1-1, so this order comes from the port keys.
    // The empty port 4 has no entry.
    EXPECT_EQ (children, (std::vector<std::pair<int, std::string>> { { 1, "1-1" }, { 2, "1-2" }, { 3, "1-3" } }));

    // Each number fills four hexadecimal digits, so 0x046d keeps its leading zero.
    EXPECT_EQ (nodes.at ("1-3")->getIdText(), "VID_046D&PID_C52B");
    EXPECT_EQ (nodes.at ("1-3")->getVendorId(), 0x046d);
    EXPECT_EQ (nodes.at ("1-3")->getProductId(), 0xc52b);
    EXPECT_EQ (nodes.at ("1-1")->getIdText(), "VID_05E3&PID_0610");
    EXPECT_EQ (nodes.at ("usb1")->getIdText(), "");  // a root hub has none
    EXPECT_EQ (std::filesystem::path (nodes.at ("1-1.1.2")->getDevicePath()),
               std::filesystem::canonical (sysfs.folderOf ("1-1.1.2")));
}

// Two devices carry 5c7e:3a91 under different hubs, so the one that comes back tells the search
// order: going level by level would reach 1-2.1 at depth 3 before 1-1.1.2 at depth 4.
TEST_F (UsbTreeWalkTest, FindByVidPidTakesTheFirstMatchDepthFirstInAnyLetterCase)
{
    UsbTree tree;
    Platform::scanUsbHostControllers (tree, root());
    const UsbTreeNode& xhci = *tree.getControllers()[0];

    // 1-1.1.2 lies deeper than 1-2.1 but on a lower port of the branch.
    for (const char* text : { "VID_5C7E&PID_3A91", "vid_5c7e&pid_3a91", "Vid_5c7E&PiD_3A91" })
    {
        const UsbTreeNode* found = xhci.findByVidPid (text);
        ASSERT_NE (found, nullptr) << text;
        EXPECT_EQ (found->getName(), "1-1.1.2") << text;
    }
    // Both 1-1 and 1-2 carry these ids, and the lower port is reached first.
    EXPECT_EQ (xhci.findByVidPid ("VID_05E3&PID_0610")->getName(), "1-1");  // hubs match too
    EXPECT_EQ (xhci.findByVidPid ("VID_5C7E&PID_3A92"), nullptr);
    EXPECT_EQ (xhci.findByVidPid (""), nullptr);                             // the root hubs' empty text is no match
    // The search stays below the node it is called on; the matching devices hang under the other
    // controller.
    EXPECT_EQ (tree.getControllers()[1]->findByVidPid ("VID_5C7E&PID_3A91"), nullptr);
}

TEST_F (UsbTreeWalkTest, AllPortsOfAHubAreNumberedBeforeAHubBelowItIsOpened)
{
    // Text in place of the port count makes the walk throw when it opens 1-1. The nodes made up to
    // then stay in the tree, and the checks below read the order of work from them.
    FakeSysfs::write (sysfs.folderOf ("1-1") / "maxchild", "many");

    UsbTree tree;
    EXPECT_THROW (Platform::scanUsbHostControllers (tree, root()), UsbTreeError);

    // The walk stopped at hub 1-1, after its siblings had been made, before 1-2 was opened.
    const auto nodes = nodesByName (tree);
    for (const char* name : { "usb1", "1-1", "1-2", "1-3" })
        EXPECT_EQ (nodes.count (name), 1u) << name;
    // usb2 is missing because root hubs, unlike the ports of a hub, are taken one at a time: the
    // next is made only after everything below the previous one has been walked.
    for (const char* name : { "1-1.1", "1-2.1", "usb2", "dummy_hcd.0" })
        EXPECT_EQ (nodes.count (name), 0u) << name;
}

TEST_F (UsbTreeWalkTest, AnotherWalkStartsAfresh)
{
    UsbTree tree;
    Platform::scanUsbHostControllers (tree, root());
    // The second scan must drop the nodes and the counters of the first. Nodes left behind would
    // give four controllers and twelve devices, and counters left running would name the second
    // controller L0N4.
    Platform::scanUsbHostControllers (tree, root());
    EXPECT_EQ (tree.getControllers().size(), 2u);
    EXPECT_EQ (Platform::usbNodeLocationName (*tree.getControllers()[1]), "L0N2");
    EXPECT_EQ (tree.getDeviceCount(), 6);
}

TEST (UsbTree, UnreadableTreesThrowNamingThePathAndTheError)
{
    namespace fs = std::filesystem;
    // message must open the failure text, while path may stand anywhere in it. spoil breaks one
    // thing in a tree that is otherwise readable, so the failure has a single cause.
    struct Case
    {
        const char* what;
        std::function<void (FakeSysfs&)> spoil;
        const char* message;
        const char* path;
    };
    // The errno values are Linux's: 2 is a missing entry, 20 a non-folder used as a folder, and 21
    // a folder read as a file. A folder can be opened for reading and fails only at the read,
    // which is why the first case says "reading" and not "opening".
    const Case cases[] = {
        { "hub port count is a folder", [] (FakeSysfs& s) { fs::remove (s.folderOf ("1-2") / "maxchild");
                                                            fs::create_directory (s.folderOf ("1-2") / "maxchild"); },
          "Failed reading ", "1-2/maxchild, with errno=21" },
        { "vendor id is not hexadecimal", [] (FakeSysfs& s) { FakeSysfs::write (s.folderOf ("1-1.2") / "idVendor", "zz12"); },
          "Failed scanning ", "1-1.2/idVendor ('zz12') for a hexadecimal number" },
        { "product id is missing", [] (FakeSysfs& s) { fs::remove (s.folderOf ("2-1") / "idProduct"); },
          "Failed opening ", "2-1/idProduct, with errno=2" },
        { "controller has no driver", [] (FakeSysfs& s) { fs::remove (s.folderOf ("dummy_hcd.0") / "driver"); },
          "Failed resolving ", "dummy_hcd.0/driver (host controller driver), with errno=2" },
        { "PCI revision is missing", [] (FakeSysfs& s) { fs::remove (s.folderOf ("0000:00:14.0") / "revision"); },
          "Failed opening ", "0000:00:14.0/revision, with errno=2" },
        { "root hub link leads nowhere", [] (FakeSysfs& s) { fs::remove_all (s.folderOf ("usb3")); },
          "Failed resolving ", "usb3 (root hub), with errno=2" },
        { "device list is a file", [] (FakeSysfs& s) { fs::remove_all (s.root() / "bus/usb/devices");
                                                       FakeSysfs::write (s.root() / "bus/usb/devices", ""); },
          "Failed listing ", "bus/usb/devices, with errno=20" },
    };
    for (const auto& c : cases)
    {
        // A new tree for each case, since spoil changes the files for good.
        FakeSysfs spoilt;
        spoilt.pciController ("0000:00:14.0", { 0x8086, 0xa36d, 0x8086, 0x7270, 0x10 })
            .platformController ("dummy_hcd.0", "dummy_hcd")
            .rootHub (1, "0000:00:14.0", 2)
            .hub ("1-1", 0x05e3, 0x0610, 2)
            .device ("1-1.2", 0x0bda, 0x8153)
            .hub ("1-2", 0x05e3, 0x0610, 2)
            .rootHub (2, "0000:00:14.0", 1)
            .device ("2-1", 0xabcd, 0xef01)
            .rootHub (3, "dummy_hcd.0", 1);
        c.spoil (spoilt);

        UsbTree tree;
        try
        {
            Platform::scanUsbHostControllers (tree, spoilt.root());
            ADD_FAILURE() << c.what << ": no failure";
        }
        catch (const UsbTreeError& failure)
        {
            const std::string message = failure.what();
            // With a start position of 0, rfind can match only at the very beginning, which makes
            // this a prefix test.
            EXPECT_EQ (message.rfind (c.message, 0), 0u) << c.what << ": " << message;
            // The root and the end of the path are looked for separately because the table leaves
            // out the folders between them.
            EXPECT_NE (message.find (std::filesystem::canonical (spoilt.root()).string()), std::string::npos) << c.what << ": " << message;
            EXPECT_NE (message.find (c.path), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST (UsbTree, ASysfsWithoutUsbGivesAnEmptyTree)
{
    FakeSysfs sysfs;
    sysfs.pciController ("0000:00:02.0", { 0x8086, 0x3e92, 0x1028, 0x085a, 0x02 }, "i915");  // no USB on it
    // A missing folder means a machine without USB and gives an empty tree, whereas the "device
    // list is a file" case above must throw. The scan of a missing root further down is treated
    // the same way.
    std::filesystem::remove_all (sysfs.root() / "bus/usb");
    UsbTree tree;
    Platform::scanUsbHostControllers (tree, sysfs.root());
    EXPECT_TRUE (tree.getControllers().empty());
    Platform::scanUsbHostControllers (tree, sysfs.root() / "missing");
    EXPECT_TRUE (tree.getControllers().empty());
}

// Runs on the real sysfs, so it checks only what holds on any hardware. Without USB controllers
// the loop has nothing to check and the test still passes.
TEST (UsbTree, ThisMachinesSysfsIsWalkedWithoutFailure)
{
    UsbTree tree;
    EXPECT_NO_THROW (Platform::scanUsbHostControllers (tree));
    for (const auto& controller : tree.getControllers())
    {
        EXPECT_FALSE (controller->getDriverKey().empty()) << controller->getDevicePath();
        EXPECT_GE (controller->getChildCount(), 1u) << controller->getDevicePath();
    }
}

// Nodes added by hand are numbered in the order of adding, but searched in port order. 1-2 is
// added first and becomes L2N1, 1-1 becomes L2N2; the search meets 1-1 on port 1 first and throws
// because it has no ids, although 1-2 would match. The root hub has no ids either and is passed
// over, so the rule concerns devices.
TEST (UsbTree, ADeviceWithoutIdTextStopsTheSearch)
{
    UsbTree tree;
    UsbTreeNode& controller = tree.addController ("c", "/c");
    UsbTreeNode& rootHub = tree.addChild (controller, UsbTreeNode::hub, 1, "usb1", "/c/usb1");
    tree.addChild (rootHub, UsbTreeNode::device, 2, "1-2", "/c/usb1/1-2").setUsbIds (0x5c7e, 0x3a91);
    tree.addChild (rootHub, UsbTreeNode::device, 1, "1-1", "/c/usb1/1-1");  // numbered second, on port 1

    try
    {
        controller.findByVidPid ("VID_5C7E&PID_3A91");
        ADD_FAILURE() << "no failure";
    }
    catch (const UsbTreeError& failure)
    {
        EXPECT_STREQ (failure.what(), "DeviceNode L2N2 has no VID_PID");
    }
}
} // namespace Linkora::Test

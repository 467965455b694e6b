// Whether a band may be put into its boot block, decided from the USB topology of fake
// sysfs trees, read back from the log line by line.
#include "FakePluginDevice.h"
#include "FakeSysfs.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"
#include "devices/AttributeKeys.h"
#include "devices/BootBlockAvailability.h"
#include "models/BasicDeviceModel.h"

#include <functional>

namespace Linkora::Test
{
namespace
{
class AvailabilityTestModel : public BasicDeviceModel
{
public:
    explicit AvailabilityTestModel (VornDevice_I* d) : BasicDeviceModel (d, "Torvane", "device_name_torvane_png") {}
};

// One parsed decision line; comparing whole vectors of these checks texts, levels, order and the
// absence of further lines at once.
struct LogLine
{
    int level;
    std::string text;

    bool operator== (const LogLine& other) const { return level == other.level && text == other.text; }
};

// GoogleTest uses this operator to print both vectors when a comparison fails.
std::ostream& operator<< (std::ostream& out, const LogLine& line) { return out << line.level << " \"" << line.text << "\""; }

// The third and fourth values swap places in the ID string: 0x1b5b, 0x8040 gives SUBSYS_80401b5b.
const FakeSysfs::Pci blackListed { 0x104c, 0x8241, 0x1b5b, 0x8040, 0x02 };
// The revision is printed in decimal, so 0x10 here is expected as REV_16.
const FakeSysfs::Pci otherController { 0x8086, 0xa36d, 0x8086, 0x7270, 0x10 };
const char* blackListedId = "VENDOR_104c&DEV_8241&SUBSYS_80401b5b&REV_2";
} // namespace

class BootBlockAvailabilityTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        logFile = dataHome.getRoot().getChildFile ("bootblock.log");
        Options::getInstance();  // created first: it copies its log settings into the log
        initLog (logFile.getFullPathName().toStdString(), "test");
        setLogFileLevel (4);
        // allDecisionLines() parses the file as plain text, so encryption must be off.
        setLogEncryptionDisabled (true);
        ASSERT_TRUE (openLog());

        // adopt() takes over the reference that new gives; the extra retain() below is the one the
        // device releases when it is destroyed, which TearDown() waits for.
        fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
        fake->retain();  // the device's reference
        device = VornObjectPtr<Device>::adopt (new AvailabilityTestModel (fake.get()));
        device->startCommandThread();
    }

    void TearDown() override
    {
        // Destruction may finish on another thread. The log stays open while the fake's references
        // go back to 0, because the device still logs on its way out.
        device = nullptr;
        waitUntil ([&] { return fake->references() == 0; });
        closeLog();
    }

    /** Decides with a fake tree, starting from the opposite answer, and answers the
        device's flag. */
    bool decide (const FakeSysfs& tree, bool startingFrom = false)
    {
        // Earlier decisions share the log file, so their line count marks where this one begins.
        linesBefore = allDecisionLines().size();
        // A decision that never wrote the flag would leave this value behind and so fail a test
        // that expects the other one.
        device->m_isBootBlockAvailable = startingFrom;
        isBootBlockAvailable (*device, tree.root());
        return device->m_isBootBlockAvailable.load();
    }

    bool decide() { return decide (sysfs); }

    /** The lines the last decision logged, with their levels ("***" is 1, "*" is 3). */
    std::vector<LogLine> decisionLines() const
    {
        auto lines = allDecisionLines();
        lines.erase (lines.begin(), lines.begin() + (std::ptrdiff_t) std::min (linesBefore, lines.size()));
        return lines;
    }

    std::vector<LogLine> allDecisionLines() const
    {
        juce::StringArray all;
        all.addLines (readFile (logFile));
        std::vector<LogLine> lines;
        for (const auto& line : all)
        {
            // A wanted line looks like "*[...][DeviceManager 7] text". Without "][" the search
            // yields an empty string, so lines of another layout are skipped as well.
            const juce::String rest = line.trimCharactersAtStart ("*");
            if (! rest.startsWith ("[") || ! rest.fromFirstOccurrenceOf ("][", false, false).startsWith ("DeviceManager "))
                continue;
            // One star gives 4 - 1 = 3 and three stars give 4 - 3 = 1.
            const int stars = line.length() - rest.length();
            const juce::String text = rest.fromFirstOccurrenceOf ("] ", false, false);  // after "[thread id] "
            lines.push_back ({ 4 - stars, text.toStdString() });
        }
        return lines;
    }

    std::string controllerLine (const std::string& name, const char* driver = "xhci_hcd") const
    {
        // The log shows the path with its symbolic links resolved. canonical() throws for a path
        // that does not exist, so the controller must be in the tree first.
        return "Controller " + std::filesystem::canonical (sysfs.folderOf (name)).string() + ", driverKey= " + driver;
    }

    /** A black-listed controller with the band in its boot block on port 3 of a hub, and
        another controller with a mouse. */
    void bandBelowBlackListedController()
    {
        // With the hub in between, the band sits one level deeper than on a root port, hence L3N1
        // in the log instead of L2N1.
        sysfs.pciController ("0000:03:00.0", blackListed)
            .rootHub (1, "0000:03:00.0", 2)
            .hub ("1-2", 0x05e3, 0x0610, 4)
            .device ("1-2.3", 0x5c7e, 0x3a91)
            .pciController ("0000:00:14.0", otherController)
            .rootHub (2, "0000:00:14.0", 2)
            .device ("2-1", 0x046d, 0xc52b);
    }

    juce::File logFile;
    std::size_t linesBefore = 0;
    FakeSysfs sysfs;
    VornObjectPtr<FakePluginDevice> fake;
    VornObjectPtr<Device> device;
};

TEST_F (BootBlockAvailabilityTest, BandBelowTheBlackListedControllerIsRefused)
{
    bandBelowBlackListedController();
    // Set outright, since a value of false would end the decision before the search and leave the
    // band available whatever the topology.
    fake->setAttributeFromBoolean (Keys::bootloaderVersionUnknown, true, VornAccess_All);

    EXPECT_FALSE (decide());
    // 0000:03:00.0 carries bus 1 and is expected first, although its address sorts after
    // 0000:00:14.0.
    const std::vector<LogLine> expected {
        { 3, controllerLine ("0000:03:00.0") },
        { 3, controllerLine ("0000:00:14.0") },
        { 3, "Searching for torvane, because the bootloader version is unknown" },
        { 3, std::string ("Found node L3N1, with VID_PID = VID_5C7E&PID_3A91, whose owning controller had the "
                          "following ID string: ") + blackListedId },
        { 3, std::string ("ControllerId matches ControllerBlackList[0] entry ") + blackListedId },
        { 3, "Marking bootblock operation as 'unavailable'" },
    };
    EXPECT_EQ (decisionLines(), expected);
}

TEST_F (BootBlockAvailabilityTest, OnlyTheBlackListedControllerWhateverItsLetterCaseRefuses)
{
    struct Case
    {
        const char* what;
        FakeSysfs::Pci controller;
        std::function<void (FakeSysfs&)> respell;
        bool available;
        const char* controllerId;
    };
    // The near misses change one part each: revision 3 for 2, or SUBSYS_1b5b8040 for
    // SUBSYS_80401b5b. Either is enough to keep the band available, so the entry has to match as a
    // whole.
    const Case cases[] = {
        { "black-listed", blackListed, nullptr, false, blackListedId },
        { "black-listed, sysfs in capitals", blackListed,
          [] (FakeSysfs& s) {
              // Even the 0X prefix is a capital here; the logged ID must still read VENDOR_104c.
              FakeSysfs::write (s.folderOf ("0000:03:00.0") / "vendor", "0X104C");
              FakeSysfs::write (s.folderOf ("1-1") / "idVendor", "5C7E");
              FakeSysfs::write (s.folderOf ("1-1") / "idProduct", "3A91");
          },
          false, blackListedId },
        { "another revision", { 0x104c, 0x8241, 0x1b5b, 0x8040, 0x03 }, nullptr, true, "VENDOR_104c&DEV_8241&SUBSYS_80401b5b&REV_3" },
        { "subsystem halves swapped", { 0x104c, 0x8241, 0x8040, 0x1b5b, 0x02 }, nullptr, true, "VENDOR_104c&DEV_8241&SUBSYS_1b5b8040&REV_2" },
        { "another controller", otherController, nullptr, true, "VENDOR_8086&DEV_a36d&SUBSYS_72708086&REV_16" },
    };
    for (const auto& c : cases)
    {
        FakeSysfs tree;
        tree.pciController ("0000:03:00.0", c.controller).rootHub (1, "0000:03:00.0", 1).device ("1-1", 0x5c7e, 0x3a91);
        if (c.respell)
            c.respell (tree);

        EXPECT_EQ (decide (tree, ! c.available), c.available) << c.what;

        const auto lines = decisionLines();
        // size() is unsigned, so the index size() - 2 below would wrap around with fewer than two
        // lines.
        ASSERT_GE (lines.size(), 2u) << c.what;
        // The line before the verdict differs: an available band goes straight from "Found node"
        // to the verdict, a refused one has the black-list match in between.
        EXPECT_EQ (lines[lines.size() - 2].text, c.available ? std::string ("Found node L2N1, with VID_PID = VID_5C7E&PID_3A91, "
                                                                            "whose owning controller had the following ID string: ")
                                                                   + c.controllerId
                                                             : std::string ("ControllerId matches ControllerBlackList[0] entry ")
                                                                   + blackListedId)
            << c.what;
        EXPECT_EQ (lines.back().text, c.available ? "Marking bootblock operation as 'available'"
                                                  : "Marking bootblock operation as 'unavailable'")
            << c.what;
    }
}

TEST_F (BootBlockAvailabilityTest, TheFirstControllerHoldingTheBandDecidesAlone)
{
    // The band below an ordinary controller first; a second band below the black-listed one
    // is not looked for.
    sysfs.pciController ("0000:00:14.0", otherController)
        .rootHub (1, "0000:00:14.0", 1)
        .device ("1-1", 0x5c7e, 0x3a91)
        .pciController ("0000:03:00.0", blackListed)
        .rootHub (2, "0000:03:00.0", 1)
        .device ("2-1", 0x5c7e, 0x3a91);

    EXPECT_TRUE (decide());
    const auto lines = decisionLines();
    // Two controllers, the search, one found node and the verdict make five; a second found node
    // would make it six.
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_EQ (lines[3].text, "Found node L2N1, with VID_PID = VID_5C7E&PID_3A91, whose owning controller had the "
                              "following ID string: VENDOR_8086&DEV_a36d&SUBSYS_72708086&REV_16");
    EXPECT_EQ (lines[4], (LogLine { 3, "Marking bootblock operation as 'available'" }));
}

TEST_F (BootBlockAvailabilityTest, InBootBlockOrWithAKnownBootLoaderNoSearchIsMade)
{
    struct Case
    {
        bool inBootBlock;
        bool versionUnknown;
        const char* line;
    };
    // The first row also has an unknown version, which shows that being in the boot block is
    // decided first.
    const Case cases[] = {
        { true, true, "returning m_isBootBlockAvailable == true, since we are currently in bootblock mode..." },
        { false, false, "When the bootblock version is available, bootblock operation is available" },
    };
    // This tree leads to a refusal when it is searched, so an answer of true shows that the search
    // was left out.
    bandBelowBlackListedController();
    for (const auto& c : cases)
    {
        fake->setAttributeFromBoolean (Keys::inBootBlock, c.inBootBlock, VornAccess_All);
        fake->setAttributeFromBoolean (Keys::bootloaderVersionUnknown, c.versionUnknown, VornAccess_All);

        EXPECT_TRUE (decide()) << c.line;
        const std::vector<LogLine> expected {
            { 3, controllerLine ("0000:03:00.0") },  // the topology is logged all the same
            { 3, controllerLine ("0000:00:14.0") },
            { 3, c.line },
        };
        EXPECT_EQ (decisionLines(), expected);
    }
}

TEST_F (BootBlockAvailabilityTest, AnAbsentBootLoaderFlagCountsAsUnknown)
{
    // The test sets no boot loader flag, yet expects the refusal and the same number of lines as
    // when the flag is true.
    bandBelowBlackListedController();
    EXPECT_FALSE (decide());
    const auto lines = decisionLines();
    ASSERT_EQ (lines.size(), 6u);
    EXPECT_EQ (lines[2].text, "Searching for torvane, because the bootloader version is unknown");
}

TEST_F (BootBlockAvailabilityTest, NoUsbOrNoBandLeavesItAvailable)
{
    // No USB at all: the fake sysfs has no bus/usb/devices.
    std::filesystem::remove_all (sysfs.root() / "bus/usb");
    EXPECT_TRUE (decide());
    const std::vector<LogLine> expected {
        { 3, "Searching for torvane, because the bootloader version is unknown" },
        { 3, "Didn't find Torvane's target string VID_5C7E&PID_3A91" },
        { 3, "By default, bootblock operation is available" },
    };
    EXPECT_EQ (decisionLines(), expected);

    // Black-listed controller, but the band is elsewhere (or not plugged in).
    std::filesystem::create_directories (sysfs.root() / "bus/usb/devices");
    // Product 0x3a92 misses the band's 0x3a91 by one, so a match on the vendor alone would show up
    // as a refusal.
    sysfs.pciController ("0000:03:00.0", blackListed).rootHub (1, "0000:03:00.0", 1).device ("1-1", 0x5c7e, 0x3a92);
    EXPECT_TRUE (decide());
    const auto lines = decisionLines();
    ASSERT_EQ (lines.size(), 4u);
    EXPECT_EQ (lines[3].text, "By default, bootblock operation is available");
}

TEST_F (BootBlockAvailabilityTest, AnUnreadableHubLeavesItAvailableAndTheFailureLogged)
{
    bandBelowBlackListedController();
    const auto portCount = sysfs.folderOf ("1-2") / "maxchild";
    std::filesystem::remove (portCount);
    // Opening a directory for reading works on Linux, but read() then fails with EISDIR, errno 21.
    // Unlike removed permissions, this also fails for root.
    std::filesystem::create_directory (portCount);

    EXPECT_TRUE (decide());
    // No controller line precedes the failure, so the topology is not logged when the tree cannot
    // be built. The words "considered available" tell this outcome from the ordinary default.
    const std::vector<LogLine> expected {
        { 1, "Exception occurred while building or checking the USB tree: Failed reading "
                 + std::filesystem::canonical (portCount).string() + ", with errno=21" },
        { 3, "By default, bootblock operation is considered available" },
    };
    EXPECT_EQ (decisionLines(), expected);
}
} // namespace Linkora::Test

// The tray icon published on a private session bus, read by a fake desktop as a panel reads it:
// the item registers with the watcher and is shown only while a host is registered, follows the
// watcher and its hosts as they come and go, answers its properties, and carries a menu whose
// items are read when the host asks and whose clicks reach the program.

#include "BusClient.h"
#include "FakeStatusNotifierWatcher.h"
#include "PrivateBus.h"
#include "TestSupport.h"

#include "platform/StatusNotifierItem.h"

#include <juce_graphics/juce_graphics.h>
#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <map>

namespace Linkora::Test
{
namespace
{
using Platform::DbusMenu;
using Platform::StatusNotifierItem;

// The tests address two objects on the item's connection: the icon under this interface and its
// menu under the next one. Property reads default to this one.
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* menuInterface = "com.canonical.dbusmenu";

// Keeps every shown/hidden report in order rather than just the last state, so a test can compare
// the whole history and notice a repeated or missing report.
struct Recorder : StatusNotifierItem::Listener
{
    void statusNotifierShownChanged (bool shown) override { changes.push_back (shown); }
    void statusNotifierActivated() override { ++activations; }
    void statusNotifierMenuRequested() override { ++menuRequests; }

    std::vector<bool> changes;
    int activations = 0;
    int menuRequests = 0;
};

/** One node of a menu layout as a host reads it. */
struct MenuNode
{
    int id = -1;
    std::map<std::string, std::string> properties; // booleans as "true"/"false"
    std::vector<MenuNode> children;
};

// Reads one `(ia{sv}av)` structure at the message's current position and calls itself for each
// child. Every step runs only while `r` is not negative, so the first failure skips the rest and
// is returned; the node then holds whatever was read up to there. On success the position is just
// after the structure.
int readNode (sd_bus_message* m, MenuNode& node)
{
    int r = ::sd_bus_message_enter_container (m, 'r', "ia{sv}av");
    if (r >= 0)
        r = ::sd_bus_message_read (m, "i", &node.id);
    if (r >= 0)
        r = ::sd_bus_message_enter_container (m, 'a', "{sv}");
    // Entering a container gives a positive value for an entry, 0 at the end of the array and a
    // negative error. The loop therefore ends normally with `r` at 0, which lets the following
    // steps go on.
    while (r >= 0 && (r = ::sd_bus_message_enter_container (m, 'e', "sv")) > 0)
    {
        const char* name = nullptr;
        const char* type = nullptr;
        r = ::sd_bus_message_read (m, "s", &name);
        if (r >= 0)
            r = ::sd_bus_message_peek_type (m, nullptr, &type);
        // For a variant, the peek yields the signature of its content, which must be known before
        // reading. Only booleans and strings are handled: a property of another type makes the
        // string read fail and ends the whole reading.
        if (r >= 0 && std::string (type) == "b")
        {
            // sd-bus stores a boolean in an `int`; a C++ `bool` here would be overwritten past its
            // end.
            int value = 0;
            r = ::sd_bus_message_read (m, "v", "b", &value);
            node.properties[name] = value != 0 ? "true" : "false";
        }
        else if (r >= 0)
        {
            const char* value = nullptr;
            r = ::sd_bus_message_read (m, "v", "s", &value);
            node.properties[name] = value != nullptr ? value : "";
        }
        // Each dictionary entry has to be left before the next can be entered, and leaving works
        // only once its key and value have both been read.
        if (r >= 0)
            r = ::sd_bus_message_exit_container (m);
    }
    if (r >= 0)
        r = ::sd_bus_message_exit_container (m);
    if (r >= 0)
        r = ::sd_bus_message_enter_container (m, 'a', "v");
    // Children come wrapped in a variant each, unlike the root. The reference to `children.back()`
    // stays valid during the recursion because that call grows only the child's own list.
    while (r >= 0 && (r = ::sd_bus_message_enter_container (m, 'v', "(ia{sv}av)")) > 0)
    {
        node.children.emplace_back();
        r = readNode (m, node.children.back());
        if (r >= 0)
            r = ::sd_bus_message_exit_container (m);
    }
    if (r >= 0)
        r = ::sd_bus_message_exit_container (m);
    return r >= 0 ? ::sd_bus_message_exit_container (m) : r;
}

// Each test gets its own bus, with `panel` as the host's connection to it. The tests make the item
// and the watcher as locals, so these go before the fixture members they use: the recorder, the
// menu items and the click list.
class StatusNotifierItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing bus gives this
        // one message instead of a string of timeouts.
        ASSERT_TRUE (bus.address.isNotEmpty()) << "dbus-daemon did not start (package 'dbus-daemon' missing?)";
        panel = std::make_unique<BusClient> (address());
        ASSERT_TRUE (panel->isOpen());
    }

    std::string address() const { return bus.address.toStdString(); }

    // Builds the item on the private bus with icons of two sizes. Its callbacks hold `this`: the
    // menu is copied from `items` at each request, so a test changes the menu by editing that
    // member, and clicks are appended to `clicked`.
    std::unique_ptr<StatusNotifierItem> makeItem()
    {
        StatusNotifierItem::Look look { "test-item", "The Title", {} };
        for (const int size : { 22, 32 })
        {
            juce::Image picture (juce::Image::ARGB, size, size, true);
            // Four different channel values, alpha 0x80, red 0x40, green 0x20 and blue 0x10, make
            // a swapped byte order visible. A place off the first row and column also shows a
            // wrong row length.
            picture.setPixelAt (1, 1, juce::Colour (0x80402010));
            look.icons.push_back (StatusNotifierItem::pixmapOf (picture));
        }
        return std::make_unique<StatusNotifierItem> (
            recorder, address(), look, [this] { return items; }, [this] (int id) { clicked.push_back (id); });
    }

    std::unique_ptr<FakeStatusNotifierWatcher> startWatcher (bool host)
    {
        auto watcher = std::make_unique<FakeStatusNotifierWatcher> (address(), host);
        // A non-fatal check, since the fatal ones return without a value and cannot be used in a
        // function that returns something.
        EXPECT_TRUE (watcher->isReady());
        return watcher;
    }

    // The item's state follows messages on the bus, so it is polled rather than read once. False
    // means that the wanted state did not come in time.
    bool waitForShown (StatusNotifierItem& item, bool shown)
    {
        return waitUntil ([&] { return item.isShown() == shown; }, 5000, 5, true);
    }

    /** The bus name under which the watcher took the item. */
    std::string itemName (const FakeStatusNotifierWatcher& watcher)
    {
        // The result of the wait is not needed: if nothing registered, the empty string returned
        // below tells the caller so.
        waitUntil ([&] { return ! watcher.getItems().empty(); }, 5000, 5, true);
        return watcher.getItems().empty() ? std::string() : watcher.getItems().back();
    }

    // `type` is the content of the variant: "s" for a string or "o" for an object path, both read
    // into a `const char*`. Any failure gives a fixed text instead of aborting, so the caller's
    // comparison fails and prints it. The result is a copy, because the value read points into the
    // reply.
    std::string stringProperty (const std::string& name, const char* property, const char* interface = itemInterface,
                                const char* path = StatusNotifierItem::itemPath, const char* type = "s")
    {
        const auto reply = panel->getProperty (name, path, interface, property);
        const char* value = nullptr;
        if (BusClient::isError (reply) || ::sd_bus_message_read (reply.get(), "v", type, &value) < 0 || value == nullptr)
            return "(unreadable)";
        return value;
    }

    // Fetches the whole menu as a host does. If the call fails, the test is marked as failed and
    // the root keeps id -1 with no children, and the revision is 0.
    MenuNode layout (const std::string& name, unsigned int* revision = nullptr)
    {
        const auto reply = panel->call (name, StatusNotifierItem::menuPath, menuInterface, "GetLayout", [] (sd_bus_message* m) {
            // Parent 0 is the root, depth -1 asks for all levels, and the last 0 is the length of
            // the list of property names; an empty list asks for all properties.
            return ::sd_bus_message_append (m, "iias", 0, -1, 0);
        });
        MenuNode root;
        unsigned int read = 0;
        EXPECT_FALSE (BusClient::isError (reply));
        if (! BusClient::isError (reply))
        {
            // The revision comes before the tree in the reply, so it must be read first to bring
            // the position to the root structure.
            EXPECT_GE (::sd_bus_message_read (reply.get(), "u", &read), 0);
            EXPECT_GE (readNode (reply.get(), root), 0);
        }
        if (revision != nullptr)
            *revision = read;
        return root;
    }

    BusReply event (const std::string& name, int id, const char* what)
    {
        return panel->call (name, StatusNotifierItem::menuPath, menuInterface, "Event", [id, what] (sd_bus_message* m) {
            // The variant takes two arguments, its type "s" and its value; the final `0u` is the
            // timestamp.
            return ::sd_bus_message_append (m, "isvu", id, what, "s", "", 0u);
        });
    }

    // Declared before `panel` so that it is destroyed after it: the connection closes while the
    // bus is still there.
    PrivateBus bus;
    std::unique_ptr<BusClient> panel;
    Recorder recorder;
    // The set covers the special cases: a label with an underscore, and a disabled item between
    // two enabled ones.
    std::vector<DbusMenu::Item> items { { 1, "First_item", true }, { 2, "Second", false }, { 3, "Third", true } };
    std::vector<int> clicked;
};
} // namespace

// The item is shown only while a watcher took it and a host is registered with that watcher:
// hosts and watchers that come and go, in any order, move it in and out of view.
TEST_F (StatusNotifierItemTest, IsShownOnlyWhileTheWatcherHasAHost)
{
    auto item = makeItem();
    // Here the wait is meant to run out: the item gets 300 ms in which it could wrongly appear.
    EXPECT_FALSE (waitUntil ([&] { return item->isShown(); }, 300, 5, true)) << "shown with no watcher on the bus";

    auto watcher = startWatcher (false);
    // Waiting for the registration first gives the next check its meaning: the item is known to
    // the watcher and still hidden, so only the host is lacking.
    EXPECT_FALSE (itemName (*watcher).empty()) << "the item did not register with a watcher that came later";
    EXPECT_FALSE (item->isShown()) << "shown with no host";

    watcher->setHostRegistered (true);
    EXPECT_TRUE (waitForShown (*item, true)) << "a host that registered did not show it";
    watcher->setHostRegistered (false);
    EXPECT_TRUE (waitForShown (*item, false)) << "still shown after the host went";
    watcher->setHostRegistered (true);
    // Fatal, because the next step waits for the item to vanish and would pass at once if it had
    // never been shown.
    ASSERT_TRUE (waitForShown (*item, true));

    // The host is still registered at this point, so the loss of the watcher alone has to hide the
    // item.
    watcher.reset();
    EXPECT_TRUE (waitForShown (*item, false)) << "still shown after the watcher went";

    // A watcher that starts with its host already there takes the item again.
    watcher = startWatcher (true);
    EXPECT_TRUE (waitForShown (*item, true)) << "not shown by a watcher that came back with a host";
    // One report per change: host came, host went, host came again, watcher went, new watcher
    // came. The hidden state at the start is not reported.
    EXPECT_EQ (recorder.changes, (std::vector<bool> { true, false, true, false, true }));
}

// A watcher that is there first, with its host, shows an item as soon as it is made.
TEST_F (StatusNotifierItemTest, AWatcherWithAHostShowsANewItem)
{
    auto watcher = startWatcher (true);
    auto item = makeItem();
    EXPECT_TRUE (waitForShown (*item, true));
    EXPECT_EQ (watcher->getItems().size(), 1u);
}

// An unreachable bus must leave a usable object that stays hidden and reports nothing to its
// listener.
TEST_F (StatusNotifierItemTest, WithoutABusTheItemIsNeverShown)
{
    // The address points to a socket path inside the private bus's folder at which no daemon
    // listens, so connecting cannot succeed. The look and the click callback are left empty.
    StatusNotifierItem item (recorder, "unix:path=" + bus.folder.getFile().getChildFile ("no-bus").getFullPathName().toStdString(),
                             {}, [] { return std::vector<DbusMenu::Item> {}; }, {});
    EXPECT_FALSE (waitUntil ([&] { return item.isShown(); }, 200, 5, true));
    EXPECT_TRUE (recorder.changes.empty());
}

TEST_F (StatusNotifierItemTest, ItsPropertiesReadBack)
{
    auto watcher = startWatcher (true);
    auto item = makeItem();
    const auto name = itemName (*watcher);
    ASSERT_FALSE (name.empty());

    // The type is part of each row because "Menu" is an object path, which sd-bus does not read as
    // a plain string.
    const struct
    {
        const char* property;
        const char* type;
        const char* expected;
    } strings[] = {
        { "Title", "s", "The Title" },
        { "Id", "s", "test-item" },
        { "Category", "s", "ApplicationStatus" },
        { "Status", "s", "Active" },
        { "Menu", "o", StatusNotifierItem::menuPath },
    };
    for (const auto& expected : strings)
        EXPECT_EQ (stringProperty (name, expected.property, itemInterface, StatusNotifierItem::itemPath, expected.type),
                   expected.expected)
            << expected.property;

    auto reply = panel->getProperty (name, StatusNotifierItem::itemPath, itemInterface, "ItemIsMenu");
    // Starts at the wrong answer, so the check below can pass only if the read really stored a 0.
    int isMenu = 1;
    ASSERT_FALSE (BusClient::isError (reply));
    ASSERT_GE (::sd_bus_message_read (reply.get(), "v", "b", &isMenu), 0);
    EXPECT_EQ (isMenu, 0) << "a host would open the menu on a left click";

    // The tooltip's title is the item's title.
    reply = panel->getProperty (name, StatusNotifierItem::itemPath, itemInterface, "ToolTip");
    ASSERT_FALSE (BusClient::isError (reply));
    const char *iconName = nullptr, *title = nullptr, *text = nullptr;
    // The value is a structure inside a variant, and both must be entered before its fields can be
    // read in order: icon name, icon pictures, title, text.
    ASSERT_GE (::sd_bus_message_enter_container (reply.get(), 'v', "(sa(iiay)ss)"), 0);
    ASSERT_GE (::sd_bus_message_enter_container (reply.get(), 'r', "sa(iiay)ss"), 0);
    ASSERT_GE (::sd_bus_message_read (reply.get(), "s", &iconName), 0);
    // Fields can be read only in sequence, so the pictures are stepped over to reach the title.
    ASSERT_GE (::sd_bus_message_skip (reply.get(), "a(iiay)"), 0);
    ASSERT_GE (::sd_bus_message_read (reply.get(), "ss", &title, &text), 0);
    // Checked before `reply` is reassigned, since the strings belong to that message.
    EXPECT_STREQ (title, "The Title");

    // Each size of the icon, with its pixels as given.
    reply = panel->getProperty (name, StatusNotifierItem::itemPath, itemInterface, "IconPixmap");
    ASSERT_FALSE (BusClient::isError (reply));
    ASSERT_GE (::sd_bus_message_enter_container (reply.get(), 'v', "a(iiay)"), 0);
    ASSERT_GE (::sd_bus_message_enter_container (reply.get(), 'a', "(iiay)"), 0);
    std::vector<int> sizes;
    // The loop also stops on an error; the comparison of `sizes` after it then shows that pictures
    // are missing.
    while (::sd_bus_message_enter_container (reply.get(), 'r', "iiay") > 0)
    {
        int width = 0, height = 0;
        const void* pixels = nullptr;
        size_t length = 0;
        ASSERT_GE (::sd_bus_message_read (reply.get(), "ii", &width, &height), 0);
        // Gives a pointer into the message and a length in bytes, without copying; the pointer is
        // good only as long as `reply` holds this message.
        ASSERT_GE (::sd_bus_message_read_array (reply.get(), 'y', &pixels, &length), 0);
        EXPECT_EQ (length, (size_t) (width * height * 4));
        const auto* bytes = static_cast<const std::uint8_t*> (pixels);
        // One full row plus one pixel, at 4 bytes each: for width 22 this is 23 * 4 = 92, so the
        // pixel takes bytes 92 to 95.
        const size_t second = ((size_t) width + 1) * 4; // the pixel at (1, 1)
        // Fatal, to keep the loop below from reading past the end when the array is too short.
        ASSERT_GT (length, second + 3);
        // Alpha first, then red, green and blue, not premultiplied (which would halve them); the
        // picture keeps its pixels premultiplied, which may cost the colours a step.
        const int expected[] = { 0x80, 0x40, 0x20, 0x10 };
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR (bytes[second + (size_t) channel], expected[channel], 1) << "byte " << channel;
        sizes.push_back (width);
        ASSERT_GE (::sd_bus_message_exit_container (reply.get()), 0);
    }
    // Both pictures must arrive, in the order in which makeItem() added them.
    EXPECT_EQ (sizes, (std::vector<int> { 22, 32 }));

    const struct
    {
        const char* property;
        const char* expected;
    } menuStrings[] = { { "TextDirection", "ltr" }, { "Status", "normal" } };
    for (const auto& expected : menuStrings)
        EXPECT_EQ (stringProperty (name, expected.property, menuInterface, StatusNotifierItem::menuPath), expected.expected);
    reply = panel->getProperty (name, StatusNotifierItem::menuPath, menuInterface, "Version");
    // The 0 would fail the comparison below, so a version has to be read for the test to pass.
    unsigned int version = 0;
    ASSERT_FALSE (BusClient::isError (reply));
    ASSERT_GE (::sd_bus_message_read (reply.get(), "v", "u", &version), 0);
    EXPECT_GE (version, 3u);
}

// The menu as the host reads it: the items with their labels and enable flags as they are at the
// moment of asking; a change is announced and shows on the next reading.
TEST_F (StatusNotifierItemTest, TheMenuIsReadAsItStandsWhenTheHostAsks)
{
    auto watcher = startWatcher (true);
    auto item = makeItem();
    const auto name = itemName (*watcher);
    ASSERT_FALSE (name.empty());

    unsigned int before = 0;
    auto root = layout (name, &before);
    EXPECT_EQ (root.id, 0);
    EXPECT_EQ (root.properties["children-display"], "submenu");
    // Fatal, because the loop indexes the children by the position of the expected items.
    ASSERT_EQ (root.children.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (items[i].label);
        EXPECT_EQ (root.children[i].id, items[i].id);
        // A host takes an underscore for the mark of an access key: a plain one is doubled.
        EXPECT_EQ (root.children[i].properties["label"], i == 0 ? "First__item" : items[i].label);
        EXPECT_EQ (root.children[i].properties["enabled"], items[i].enabled ? "true" : "false");
        EXPECT_TRUE (root.children[i].children.empty());
    }

    // Counting has to start before the change, or the announcement could pass unheard.
    panel->countSignals (menuInterface, "LayoutUpdated");
    items[1].enabled = true;
    items[0].enabled = false;
    // Two items were changed before this single call, and the host should hear one signal for
    // both.
    item->menuItemsMayHaveChanged();
    EXPECT_TRUE (waitUntil ([&] { return panel->signalsHeard() == 1; }, 5000, 5, true)) << "the host was not told";
    // Nothing changed since the last call, so no second signal may follow. The count is checked
    // only after another layout request, whose round trip gives an unwanted signal time to arrive.
    item->menuItemsMayHaveChanged();
    unsigned int after = 0;
    root = layout (name, &after);
    // The revision must grow with the change, as a host uses it to tell a newer layout from an
    // older one.
    EXPECT_GT (after, before);
    ASSERT_EQ (root.children.size(), items.size());
    EXPECT_EQ (root.children[0].properties["enabled"], "false");
    EXPECT_EQ (root.children[1].properties["enabled"], "true");
    EXPECT_EQ (panel->signalsHeard(), 1) << "told again of no change";

    // A change that nobody announced shows all the same, and asks the host to read again.
    items[2].label = "Third again";
    // Asked for id 0, the root, as a host does just before opening the menu. The item has to
    // notice the new label by itself here, as menuItemsMayHaveChanged() was not called.
    const auto aboutToShow = panel->call (name, StatusNotifierItem::menuPath, menuInterface, "AboutToShow",
                                          [] (sd_bus_message* m) { return ::sd_bus_message_append (m, "i", 0); });
    int needUpdate = 0;
    ASSERT_FALSE (BusClient::isError (aboutToShow));
    ASSERT_GE (::sd_bus_message_read (aboutToShow.get(), "b", &needUpdate), 0);
    EXPECT_NE (needUpdate, 0);
    EXPECT_EQ (layout (name).children[2].properties["label"], "Third again");
}

// A host's click performs the item; a disabled item, another event or an unknown id performs nothing.
TEST_F (StatusNotifierItemTest, AClickedItemIsPerformedAndTheIconsActionsReachTheProgram)
{
    auto watcher = startWatcher (true);
    auto item = makeItem();
    const auto name = itemName (*watcher);
    ASSERT_FALSE (name.empty());

    EXPECT_FALSE (BusClient::isError (event (name, 3, "clicked")));
    EXPECT_FALSE (BusClient::isError (event (name, 3, "hovered")));
    // A disabled item is a known id, so the call succeeds although nothing is performed; only an
    // unknown id gives an error. The list of clicks at the end shows the difference.
    EXPECT_FALSE (BusClient::isError (event (name, 2, "clicked"))) << "a disabled item";
    EXPECT_TRUE (BusClient::isError (event (name, 9, "clicked"))) << "an unknown item";
    const auto group = panel->call (name, StatusNotifierItem::menuPath, menuInterface, "EventGroup", [] (sd_bus_message* m) {
        // The 2 is the number of entries, followed by five arguments for each: id, event, variant
        // type, variant value and timestamp. Item 1 exists and 7 does not, so the group is only
        // partly valid.
        return ::sd_bus_message_append (m, "a(isvu)", 2, 1, "clicked", "s", "", 0u, 7, "clicked", "s", "", 0u);
    });
    ASSERT_FALSE (BusClient::isError (group));
    const void* unknown = nullptr;
    size_t length = 0;
    ASSERT_GE (::sd_bus_message_read_array (group.get(), 'i', &unknown, &length), 0);
    // The group succeeds as a whole and returns the ids it did not find. The length is in bytes,
    // so the size of one `int` means exactly one id.
    ASSERT_EQ (length, sizeof (int));
    EXPECT_EQ (*static_cast<const int*> (unknown), 7);
    // 3 comes from the single click and 1 from the group. The hover on 3, the disabled 2 and the
    // unknown 9 and 7 have left no trace.
    EXPECT_EQ (clicked, (std::vector<int> { 3, 1 }));

    // The numbers are running totals, since the recorder is not reset between rows:
    // "SecondaryActivate" brings the activations from 1 to 2, and "ContextMenu" leaves them at 2
    // and adds the first menu request. The order of the rows therefore matters.
    const struct
    {
        const char* method;
        int activations;
        int menuRequests;
    } actions[] = { { "Activate", 1, 0 }, { "SecondaryActivate", 2, 0 }, { "ContextMenu", 2, 1 } };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.method);
        // The two integers are the screen position of the click. The counters are compared right
        // after the reply without waiting, so the listener must have been called by the time the
        // call returns.
        const auto reply = panel->call (name, StatusNotifierItem::itemPath, itemInterface, action.method,
                                        [] (sd_bus_message* m) { return ::sd_bus_message_append (m, "ii", 10, 20); });
        EXPECT_FALSE (BusClient::isError (reply));
        EXPECT_EQ (recorder.activations, action.activations);
        EXPECT_EQ (recorder.menuRequests, action.menuRequests);
    }
}
} // namespace Linkora::Test

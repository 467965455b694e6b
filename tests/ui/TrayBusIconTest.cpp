// The tray icon where a desktop shows icons from the session bus: with a watcher but no host the
// icon keeps its system-tray window; a host that registers moves it onto the bus, where it counts
// as on the screen (a minimised window may leave the desktop), its menu carries the tray menu's
// items as they stand, and clicks and the icon's activation do what they do in the tray; the
// host's going moves it back to the system tray and brings a hidden window back.

#include "BoxTestSupport.h"
#include "BusClient.h"
#include "FakeStatusNotifierWatcher.h"
#include "LogTestSupport.h"
#include "PrivateBus.h"
#include "RecordingMenuListener.h"
#include "RecordingScreenHost.h"
#include "UiTestSupport.h"

#include "core/Language.h"
#include "platform/BusOpening.h"
#include "ui/screens/tray/LinkoraTrayComponent.h"
#include "ui/screens/tray/TrayMenuController.h"

#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

namespace Linkora::Test
{
namespace
{
constexpr const char* menuPath = "/MenuBar";
constexpr const char* published = "the tray icon is published on the session bus";
constexpr const char* backInTray = "no host on the session bus shows the tray icon: it is back in the system tray";

/** A menu item as the host reads it: label and enable flag. */
struct HostItem
{
    int id = 0;
    std::string label;
    bool enabled = false;
};

class TrayBusIconTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        open();
        ASSERT_TRUE (bus.address.isNotEmpty()) << "dbus-daemon did not start (package 'dbus-daemon' missing?)";
        if (const char* before = std::getenv ("DBUS_SESSION_BUS_ADDRESS"))
            previousAddress = before;
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", bus.address.toRawUTF8(), 1);
        panel = std::make_unique<BusClient> (bus.address.toStdString());
        watcher = std::make_unique<FakeStatusNotifierWatcher> (bus.address.toStdString(), false);
        ASSERT_TRUE (watcher->isReady());
        tray()->setListener (&recorder);
        tray()->setTrayHostLostHandler ([this] { ++hostsLost; });
    }

    void TearDown() override
    {
        TrayMenuController::deleteInstance();
        watcher.reset();
        panel.reset();
        if (previousAddress.has_value())
            ::setenv ("DBUS_SESSION_BUS_ADDRESS", previousAddress->c_str(), 1);
        else
            ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        LogTest::TearDown();
    }

    static TrayMenuController* tray() { return TrayMenuController::getInstance(); }
    static LinkoraTrayComponent& icon() { return *tray()->getTrayIcon(); }

    /** The name under which the icon registered with the watcher. */
    std::string itemName()
    {
        waitUntil ([this] { return ! watcher->getItems().empty(); }, 5000, 5, true);
        return watcher->getItems().empty() ? std::string() : watcher->getItems().back();
    }

    bool waitForOnScreen (bool onScreen)
    {
        return waitUntil ([onScreen] { return tray()->isTrayIconOnScreen() == onScreen; }, 5000, 5, true);
    }

    /** The menu's items as a host reads them now. */
    std::vector<HostItem> hostMenu (const std::string& name)
    {
        std::vector<HostItem> items;
        const auto reply = panel->call (name, menuPath, "com.canonical.dbusmenu", "GetLayout", [] (sd_bus_message* m) {
            return ::sd_bus_message_append (m, "iias", 0, 1, 2, "label", "enabled");
        });
        if (BusClient::isError (reply))
            return items;
        auto* m = reply.get();
        unsigned int revision = 0;
        int rootId = -1;
        ::sd_bus_message_read (m, "u", &revision);
        ::sd_bus_message_enter_container (m, 'r', "ia{sv}av");
        ::sd_bus_message_read (m, "i", &rootId);
        ::sd_bus_message_skip (m, "a{sv}");
        ::sd_bus_message_enter_container (m, 'a', "v");
        while (::sd_bus_message_enter_container (m, 'v', "(ia{sv}av)") > 0)
        {
            HostItem item;
            ::sd_bus_message_enter_container (m, 'r', "ia{sv}av");
            ::sd_bus_message_read (m, "i", &item.id);
            ::sd_bus_message_enter_container (m, 'a', "{sv}");
            while (::sd_bus_message_enter_container (m, 'e', "sv") > 0)
            {
                const char* property = nullptr;
                ::sd_bus_message_read (m, "s", &property);
                if (std::string (property) == "label")
                {
                    const char* label = nullptr;
                    ::sd_bus_message_read (m, "v", "s", &label);
                    item.label = label;
                }
                else
                {
                    int enabled = 0;
                    ::sd_bus_message_read (m, "v", "b", &enabled);
                    item.enabled = enabled != 0;
                }
                ::sd_bus_message_exit_container (m);
            }
            ::sd_bus_message_exit_container (m);
            ::sd_bus_message_skip (m, "av");
            ::sd_bus_message_exit_container (m);
            ::sd_bus_message_exit_container (m);
            items.push_back (item);
        }
        return items;
    }

    PrivateBus bus;
    std::optional<std::string> previousAddress;
    std::unique_ptr<BusClient> panel;
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    RecordingMenuListener recorder;
    RecordingScreenHost screenHost;
    int hostsLost = 0;
};
} // namespace

TEST_F (TrayBusIconTest, AHostOnTheBusTakesTheIconAndItsGoingGivesItBackToTheTray)
{
    tray()->createTrayIcon();
    ASSERT_NE (tray()->getTrayIcon(), nullptr);
    ASSERT_FALSE (itemName().empty()) << "the icon never registered with the watcher";
    // No host on the bus: the system tray's window stays, and without a tray on this display
    // the icon is nowhere on the screen.
    EXPECT_TRUE (icon().hasTrayWindow());
    EXPECT_FALSE (waitUntil ([] { return tray()->isTrayIconOnScreen(); }, 300, 5, true));

    watcher->setHostRegistered (true);
    EXPECT_TRUE (waitForOnScreen (true)) << "a host on the bus did not put the icon on the screen";
    EXPECT_FALSE (icon().hasTrayWindow()) << "shown twice on a desktop with both";
    EXPECT_EQ (countLines (messageLines(), published), 1);
    EXPECT_EQ (hostsLost, 0);

    watcher->setHostRegistered (false);
    EXPECT_TRUE (waitForOnScreen (false));
    EXPECT_TRUE (waitUntil ([] { return icon().hasTrayWindow(); }, 5000, 5, true)) << "not back in the system tray";
    EXPECT_EQ (hostsLost, 1) << "a window hidden behind the icon must come back";
    EXPECT_EQ (countLines (messageLines(), backInTray), 1);

    // A watcher that restarts with its host takes the icon again.
    watcher.reset();
    watcher = std::make_unique<FakeStatusNotifierWatcher> (bus.address.toStdString(), true);
    EXPECT_TRUE (waitForOnScreen (true));
    EXPECT_EQ (countLines (messageLines(), published), 2);
}

TEST_F (TrayBusIconTest, TheBusMenuIsTheTrayMenuAndItsClicksAndTheIconsActivationActAsInTheTray)
{
    ScopedLanguage language ("ru");
    watcher->setHostRegistered (true);
    tray()->createTrayIcon();
    const auto name = itemName();
    ASSERT_FALSE (name.empty());
    ASSERT_TRUE (waitForOnScreen (true));

    tray()->setItemEnabled (TrayMenuController::settingsItem, false);
    tray()->setItemEnabled (TrayMenuController::restoreItem, true);
    const struct
    {
        int id;
        const char* key;
    } keys[] = {
        { 1, "AppleMenu::About VornNet Linkora..." },
        { 2, "AppleMenu::Settings..." },
        { 3, "AppMenu::Report..." },
        { 4, "AppMenu::Restore..." },
        { 5, "AppleMenu::Quit VornNet Linkora" },
    };
    auto items = hostMenu (name);
    ASSERT_EQ (items.size(), std::size (keys));
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (keys[i].key);
        EXPECT_EQ (items[i].id, keys[i].id);
        EXPECT_EQ (items[i].label, translate (keys[i].key).toStdString());
        EXPECT_NE (items[i].label, keys[i].key) << "not translated";
    }
    EXPECT_FALSE (items[1].enabled);
    EXPECT_TRUE (items[3].enabled);

    // The window changes a flag: the host that shows the menu is told, and reads it changed.
    panel->countSignals ("com.canonical.dbusmenu", "LayoutUpdated");
    tray()->setItemEnabled (TrayMenuController::settingsItem, true);
    tray()->setItemEnabled (TrayMenuController::restoreItem, false);
    EXPECT_TRUE (waitUntil ([this] { return panel->signalsHeard() >= 1; }, 5000, 5, true));
    items = hostMenu (name);
    ASSERT_EQ (items.size(), std::size (keys));
    EXPECT_TRUE (items[1].enabled);
    EXPECT_FALSE (items[3].enabled);

    // A click on Settings performs it, as the tray menu would; a click on the disabled Restore does not.
    for (const int id : { 2, 4 })
        EXPECT_FALSE (BusClient::isError (panel->call (name, menuPath, "com.canonical.dbusmenu", "Event", [id] (sd_bus_message* m) {
            return ::sd_bus_message_append (m, "isvu", id, "clicked", "i", 0, 0u);
        })));
    EXPECT_TRUE (waitUntil ([this] { return recorder.calls.size() >= 1; }, 5000, 5, true));
    EXPECT_FALSE (waitUntil ([this] { return recorder.calls.size() >= 2; }, 200, 5, true));
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "settings" }));

    // The icon's activation is the tray icon's left click: it brings the window forward.
    EXPECT_FALSE (BusClient::isError (panel->call (name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                                   [] (sd_bus_message* m) { return ::sd_bus_message_append (m, "ii", 5, 5); })));
    EXPECT_TRUE (waitUntil ([this] { return screenHost.broughtToFront == 1; }, 5000, 5, true));
}

// A box may wait all day for its answer, and the host's menu and the icon stay on the panel
// meanwhile: the loop in which the box waits serves the bus as the application's loop does.
// The host calls from a thread of its own and waits for each answer there, so only the box's
// loop can answer it.
TEST_F (TrayBusIconTest, WhileABoxWaitsTheHostsMenuClickAndTheIconsActivationStillAct)
{
    watcher->setHostRegistered (true);
    tray()->createTrayIcon();
    const auto name = itemName();
    ASSERT_FALSE (name.empty());
    ASSERT_TRUE (waitForOnScreen (true));
    tray()->setItemEnabled (TrayMenuController::settingsItem, true);

    PlainBox box ("", "CANCEL", "OK", nullptr, false);
    const std::string address = bus.address.toStdString();
    std::atomic<int> answered { 0 };
    std::thread host;
    const int result = runAnswered (box, [&] {
        host = std::thread ([&] {
            sd_bus* connection = nullptr;
            if (Platform::openBus (&connection, address, Platform::DefaultBus::session) == 0)
            {
                ::sd_bus_set_method_call_timeout (connection, 5000000);
                if (::sd_bus_call_method (connection, name.c_str(), menuPath, "com.canonical.dbusmenu", "Event", nullptr,
                                          nullptr, "isvu", 2, "clicked", "i", 0, 0u)
                    >= 0)
                    ++answered;
                if (::sd_bus_call_method (connection, name.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                          "Activate", nullptr, nullptr, "ii", 5, 5)
                    >= 0)
                    ++answered;
                ::sd_bus_flush_close_unref (connection);
            }
            juce::MessageManager::callAsync ([&box] { box.exitModalState (1); });
        });
    });
    host.join();
    EXPECT_EQ (result, 1);
    EXPECT_EQ (answered.load(), 2) << "the host's calls went unanswered while the box waited";
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "settings" }));
    EXPECT_EQ (screenHost.broughtToFront, 1);
}
} // namespace Linkora::Test

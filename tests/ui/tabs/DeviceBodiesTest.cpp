// The tab base and the device bodies: which tabs each family's body has, in which order and
// under which captions; how the tabbed body switches, locks and passes the main window's calls
// on to its tabs; and the data-sync tab's saving rule.

#include "../SuiteSkin.h"
#include "FakePluginDevice.h"
#include "TestSupport.h"
#include "core/SitRep.h"
#include "devices/DeviceManager.h"
#include "models/BasicDeviceModel.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/screens/main/BodyFactory.h"
#include "ui/screens/tabs/DataSyncTab.h"
#include "ui/screens/tabs/DeviceBodies.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTheme.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
/** A tab that counts the calls the body passes on and may take situation reports. */
class CountingTab : public LinkoraTab
{
public:
    CountingTab (const VornTheme* theme, const juce::String& name, bool takesReports = false)
        : LinkoraTab (theme, name), m_takesReports (takesReports) {}
    void enter() override { ++enters; }
    void exit() override { ++exits; }
    void refresh() override { ++refreshes; }
    void deviceReady() override { ++readies; }
    bool offerSituationReport (const SitRep&) override { ++reports; return m_takesReports; }
    void visibilityChanged() override { ++visibilityChanges; }
    int enters = 0, exits = 0, refreshes = 0, readies = 0, reports = 0, visibilityChanges = 0;

private:
    bool m_takesReports;
};

/** The themes are built with the fonts, once for the whole program. */
class BodyTest : public SkinnedSuite<DataHomeTest>
{
protected:
    /** The names of a body's tabs and the captions of its buttons, in order. */
    static juce::StringArray describe (TabbedBody& body)
    {
        juce::StringArray rows;
        for (int i = 0; i < body.getNumTabs(); ++i)
            rows.add (body.getSideNavButton (i)->getName() + " -> " + body.getTab (i)->getName());
        return rows;
    }

    /** The tabbed body a kind's row makes in `theme` (with no device). */
    static std::unique_ptr<TabbedBody> bodyOf (const char* kind, const VornTheme* theme)
    {
        auto body = DeviceFamilies::makeBody (DeviceFamilies::ofKind (kind), theme, nullptr);
        auto* tabbed = dynamic_cast<TabbedBody*> (body.get());
        if (tabbed == nullptr)
            return nullptr;
        body.release();
        return std::unique_ptr<TabbedBody> (tabbed);
    }
};
} // namespace

TEST_F (BodyTest, EachFamilyHasItsTabsInOrder)
{
    const juce::StringArray wristband { "MainWindow::daily-goal -> dailygoal", "MainWindow::customize -> customize",
                                        "MainWindow::time-date -> time", "MainWindow::profile -> profile" };
    const juce::StringArray shoeSensor { "MainWindow::profile -> profile", "MainWindow::time-date -> time",
                                         "MainWindow::calibrate -> calibrate" };
    juce::StringArray shoeSensorWithLoop = shoeSensor;
    shoeSensorWithLoop.add ("MainWindow::customize -> display");
    const juce::StringArray watch { "MainWindow::profile -> profile", "MainWindow::time-date -> time",
                                    "MainWindow::customize -> customize", "MainWindow::laps -> laps" };
    const struct { const char* kind; const char* bodyName; bool loop; const juce::StringArray& tabs; } cases[] = {
        { "Torvane", "torvane", false, wristband },      { "Torvane SE", "Torvane", false, wristband },
        { "Sarkel", "Torvane", false, wristband },       { "Kestrow", "kestrow", false, watch },
        { "Dalrit", "dalrit", false, shoeSensor },       { "Dalrit", "dalrit", true, shoeSensorWithLoop },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + (c.loop ? " with loop" : ""));
        juce::StringArray expected;
        for (const auto& entry : DeviceFamilies::ofKind (c.kind).tabs (c.loop))
            expected.add (juce::String (entry.captionKey) + " -> " + entry.tabName);
        EXPECT_EQ (expected, c.tabs);
    }
    EXPECT_TRUE (DeviceFamilies::ofKind ("Zylbase").tabs (false).empty());

    const auto* band = findTheme ("torvane");
    const auto torvane = bodyOf ("Torvane", band), ostrel = bodyOf ("Torvane SE", band);
    const auto kestrow = bodyOf ("Kestrow", findTheme ("original")), dalrit = bodyOf ("Dalrit", findTheme ("original"));
    ASSERT_TRUE (torvane != nullptr && ostrel != nullptr && kestrow != nullptr && dalrit != nullptr);
    EXPECT_EQ (describe (*torvane), wristband);
    EXPECT_EQ (describe (*ostrel), wristband);
    EXPECT_EQ (describe (*kestrow), watch);
    EXPECT_EQ (describe (*dalrit), shoeSensor);
    EXPECT_EQ (torvane->getName(), "torvane");
    EXPECT_EQ (ostrel->getName(), "Torvane");
    // The first tab shows at once.
    EXPECT_EQ (torvane->getBodyName(), "dailygoal");
    EXPECT_EQ (dalrit->getBodyName(), "profile");
    EXPECT_EQ (dalrit->findBody ("calibrate"), dalrit->getTab (2));
    EXPECT_EQ (torvane->findBody ("calibrate"), nullptr);
}

namespace
{
std::unique_ptr<LinkoraTab> makeCountingTab (const VornTheme* theme, const TabEntry& entry)
{
    return std::make_unique<CountingTab> (theme, entry.tabName);
}
} // namespace

// A family's row is the one source of its body's tabs: a row that lists other tabs gets a body
// with exactly those, in the row's order, whatever the family.
TEST_F (BodyTest, EachBodyShowsTheTabsItsRowLists)
{
    const std::string listed = "MainWindow::laps -> first, MainWindow::profile -> second";
    for (const auto& family : DeviceFamilies::knownKinds())
    {
        if (family.makeBody == nullptr)
            continue;  // the charger's body has bays, no tabs
        SCOPED_TRACE (family.kindName);
        DeviceFamily changed = family;
        changed.tabs = [] (bool) {
            return std::vector<TabEntry> { { "MainWindow::laps", "first", makeCountingTab },
                                           { "MainWindow::profile", "second", makeCountingTab } };
        };
        auto body = DeviceFamilies::makeBody (changed, findTheme (family.themeName), nullptr);
        auto* tabbed = dynamic_cast<TabbedBody*> (body.get());
        ASSERT_NE (tabbed, nullptr);
        EXPECT_EQ (describe (*tabbed).joinIntoString (", ").toStdString(), listed);
    }
}

TEST_F (BodyTest, ShoeSensorUnitReportingAWorkoutLoopGetsTheDisplayTabLast)
{
    DeviceManager::registerDeviceClass ("dalrit", [] (VornDevice_I* d) { return new BasicDeviceModel (d, "Dalrit", "device_name_dalrit_png"); });
    auto* manager = DeviceManager::getInstance();
    for (bool loop : { false, true })
    {
        auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("dalrit"));
        if (loop)
            fake->setAttributeFromText ("device.workoutLoop", "1", VornAccess_All);
        fake->retain();
        manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Attached, nullptr);
        auto device = manager->getCurrentDevice();
        ASSERT_NE (device, nullptr);
        auto body = createDeviceBody (*device);
        auto* tabbed = dynamic_cast<TabbedBody*> (body.get());
        ASSERT_NE (tabbed, nullptr);
        EXPECT_EQ (tabbed->getNumTabs(), loop ? 4 : 3);
        if (loop)
        {
            EXPECT_EQ (tabbed->getSideNavButton (3)->getName(), "MainWindow::customize");
            EXPECT_EQ (tabbed->getTab (3)->getName(), "display");
        }
        fake->retain();
        manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Removed, nullptr);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    DeviceManager::deleteInstance();
}

TEST_F (BodyTest, SideNavigationLayouts)
{
    const auto* band = findTheme ("torvane");
    const auto torvane = bodyOf ("Torvane", band);
    ASSERT_NE (torvane, nullptr);
    const int step = band->getSideNavButtonSize().y;
    for (int i = 0; i < torvane->getNumTabs(); ++i)
        EXPECT_EQ (torvane->getSideNavButton (i)->getPosition(), juce::Point<int> (0, 1 + i * step)) << i;

    // The default layout: a hidden button takes no place, the next ones move up.
    const auto* theme = findTheme ("original");
    const auto watch = bodyOf ("Kestrow", theme);
    ASSERT_NE (watch, nullptr);
    watch->getSideNavButton (1)->setVisible (false);
    watch->layoutSideNav();
    auto* first = watch->getSideNavButton (0);
    auto* third = watch->getSideNavButton (2);
    EXPECT_EQ (first->getY(), 24);
    EXPECT_EQ (third->getY(), 24 + first->getHeight() + 9);
    EXPECT_EQ (first->getX(), theme->hasSideMenuIcons (first->getName()) ? 9 : 44);
}

// The window drives a body only through the body's hooks: a new theme, showing a tab by name and
// hearing which tab came into view reach the tabs of a family's body without the window
// knowing it is a tabbed one.
TEST_F (BodyTest, HooksReachTheTabsThroughTheBodyBase)
{
    const auto* orange = findTheme ("original");
    const auto* band = findTheme ("torvane");
    const auto shoeSensor = bodyOf ("Dalrit", orange);
    ASSERT_NE (shoeSensor, nullptr);
    auto& dalrit = *shoeSensor;
    BodyComponent& body = dalrit;

    body.setTheme (band);
    for (int i = 0; i < dalrit.getNumTabs(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (&dalrit.getTab (i)->getTheme(), band);
        EXPECT_EQ (&dalrit.getSideNavButton (i)->getTheme(), band);
        EXPECT_EQ (dalrit.getSideNavButton (i)->getBounds().getWidth(), 145);
        EXPECT_EQ (dalrit.getSideNavButton (i)->getBounds().getHeight(), 60);
    }

    std::vector<juce::String> shown;
    body.onTabShown = [&shown] (BodyComponent& tab) { shown.push_back (tab.getName()); };
    body.showTab ("calibrate");
    body.showTab ("calibrate");  // already in view: nothing new is told
    body.showTab ({});
    EXPECT_EQ (shown, (std::vector<juce::String> { "calibrate", "profile" }));
    EXPECT_EQ (body.findBody ("calibrate"), dalrit.getTab (2));
}

TEST_F (BodyTest, SwitchingLockingAndThePassedOnCalls)
{
    const auto* theme = findTheme ("original");
    TabbedBody empty (theme, "empty");
    EXPECT_EQ (empty.getBodyName(), "");
    EXPECT_EQ (empty.findBody ("profile"), nullptr);
    empty.showTab ({});
    EXPECT_FALSE (empty.offerSituationReport (SitRep()));

    TabbedBody body (theme, "test");
    auto* a = new CountingTab (theme, "a", true);
    auto* b = new CountingTab (theme, "b");
    auto* c = new CountingTab (theme, "c");
    body.addTab (std::unique_ptr<LinkoraTab> (a), "MainWindow::profile");
    body.addTab (std::unique_ptr<LinkoraTab> (b), "MainWindow::laps");
    body.addTab (std::unique_ptr<LinkoraTab> (c), "MainWindow::customize");
    EXPECT_EQ (a->enters, 1);
    EXPECT_TRUE (a->isVisible());
    EXPECT_EQ (a->getBounds(), theme->getBodyBounds());

    // Showing the first tab while it is current changes nothing.
    const int visibilityBefore = a->visibilityChanges;
    body.showTab ({});
    EXPECT_EQ (a->visibilityChanges, visibilityBefore);
    EXPECT_EQ (a->exits, 0);

    // A click on a side-navigation button switches; the old tab exits, the new one enters.
    body.getSideNavButton (2)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (body.getCurrentTab(), c);
    EXPECT_EQ (a->exits, 1);
    EXPECT_EQ (c->enters, 1);
    EXPECT_FALSE (a->isVisible());
    EXPECT_TRUE (body.getSideNavButton (2)->getToggleState());
    EXPECT_FALSE (body.getSideNavButton (0)->getToggleState());
    body.showTab ("b");
    EXPECT_EQ (body.getBodyName(), "b");
    body.showTab ("nothing");
    EXPECT_EQ (body.getBodyName(), "b");

    // Every tab is offered the report, also after the first took it.
    EXPECT_TRUE (body.offerSituationReport (SitRep()));
    EXPECT_EQ (a->reports + b->reports + c->reports, 3);
    // Entering the body (the device is ready) readies every tab and enters none again.
    const int entersBefore = a->enters + b->enters + c->enters;
    body.refresh();
    body.enter();
    for (auto* tab : { a, b, c })
    {
        EXPECT_EQ (tab->refreshes, 1);
        EXPECT_EQ (tab->readies, 1);
    }
    EXPECT_EQ (a->enters + b->enters + c->enters, entersBefore);

    body.setNavigationLocked (true);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (body.getSideNavButton (i)->isEnabled());
        EXPECT_FALSE (body.getSideNavButton (i)->getToggleState());
    }
    body.setNavigationLocked (false);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (body.getSideNavButton (i)->isEnabled());
        EXPECT_EQ (body.getSideNavButton (i)->getToggleState(), i == 1) << i;
    }
}

namespace
{
/** The controller's pending flags as a plain mask. */
struct PendingFlags : UserInfoChanges
{
    void add (juce::uint32 flags) override { mask |= flags; }
    juce::uint32 pending() const override { return mask; }
    void remove (juce::uint32 flags) override { mask &= ~flags; }
    void clearFailure() override {}
    juce::uint32 mask = 0;
};

class GoalTab : public DataSyncTab
{
public:
    using DataSyncTab::DataSyncTab;
    void saveToDevice() override { committed = commitChanges(); }
    bool committed = false;
};
} // namespace

// Saving hands the flags over only while exactly one device is attached; otherwise the edits
// stay pending and the save button stays enabled, so nothing the user changed is lost.
TEST_F (BodyTest, DataSyncTabHandsItsFlagsOverOnlyWithOneDevice)
{
    PendingFlags controllerFlags;
    const juce::uint32& handedOver = controllerFlags.mask;
    UserInfoChanges::set (&controllerFlags);
    DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) { return new BasicDeviceModel (d, "Torvane", "device_name_torvane_png"); });
    auto* manager = DeviceManager::getInstance();
    std::vector<VornObjectPtr<FakePluginDevice>> plugged;
    auto plugIn = [&] {
        auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
        fake->retain();
        manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Attached, nullptr);
        plugged.push_back (fake);
    };

    juce::TextButton saveButton;
    GoalTab tab (findTheme ("torvane"), "dailygoal");
    tab.setSaveButton (&saveButton);
    tab.addChange (SyncFlag::currentDailyGoal);
    tab.addChange (SyncFlag::bandName);

    for (int devices : { 0, 2 })
    {
        while ((int) plugged.size() < devices)
            plugIn();
        tab.save();
        EXPECT_FALSE (tab.committed) << devices;
        EXPECT_EQ (tab.getChanges(), SyncFlag::currentDailyGoal | SyncFlag::bandName) << devices;
        EXPECT_TRUE (saveButton.isEnabled()) << devices;
        EXPECT_EQ (handedOver, 0u) << devices;
    }
    auto unplugAll = [&] {
        for (auto& fake : plugged)
        {
            fake->retain();  // the receiver releases the plug-in's reference
            manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Removed, nullptr);
        }
        plugged.clear();
    };
    unplugAll();
    plugIn();
    tab.save();
    EXPECT_TRUE (tab.committed);
    EXPECT_EQ (handedOver, SyncFlag::currentDailyGoal | SyncFlag::bandName);
    EXPECT_EQ (tab.getChanges(), 0u);
    EXPECT_FALSE (saveButton.isEnabled());

    unplugAll();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    DeviceManager::deleteInstance();
    UserInfoChanges::set (nullptr);
}
} // namespace Linkora::Test

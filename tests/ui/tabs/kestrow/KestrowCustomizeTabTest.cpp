// The watch's customize tab: which favourite stats it offers for the watch's firmware,
// sensors, laps mode and pace-or-speed choice, what each control writes, the preview of the
// stat loop on the simulated watch, and the watch faces it draws that preview with.

#include "WatchTabTest.h"
#include "ui/art/ArtTable.h"
#include "ui/screens/tabs/kestrow/EditStatsDialog.h"
#include "ui/screens/tabs/kestrow/KestrowCustomizeTab.h"
#include "ui/screens/tabs/kestrow/TryItDialog.h"
#include "ui/toolkit/RollerScroller.h"
#include "ui/toolkit/ToggleButtons.h"

namespace Linkora::Test
{
namespace
{
// Owns a customize tab over the plugged-in fake watch. A test seeds attributes through plugIn(),
// calls show(), then works the tab's controls and reads the attributes back.
class KestrowCustomizeTabTest : public WatchTabTest
{
protected:
    void TearDown() override
    {
        // The tab is destroyed before the base fixture takes down what it was built on.
        tab.reset();
        WatchTabTest::TearDown();
    }

    // Makes the tab visible, tells it the device is ready, enters it and delivers its pending
    // messages. The watch must already be plugged in, since the controls are filled from its
    // attributes on the way.
    void show()
    {
        tab = std::make_unique<KestrowCustomizeTab> (theme());
        tab->setVisible (true);
        tab->deviceReady();
        tab->enter();
        deliverMessages();
    }

    /** The ids the favourite combo offers, in order. */
    std::vector<int> offeredFavourites()
    {
        std::vector<int> ids;
        auto& combo = tab->getFavouriteCombo();
        for (int i = 0; i < combo.getNumItems(); ++i)
            ids.push_back (combo.getItemId (i));
        return ids;
    }

    void choose (juce::ComboBox& combo, int id)
    {
        // sendNotification makes a combo box report its change asynchronously, so the tab hears of
        // it, and writes the attribute, when the messages are delivered. Choosing the id already
        // selected reports nothing.
        combo.setSelectedId (id, juce::sendNotification);
        deliverMessages();
    }

    std::unique_ptr<KestrowCustomizeTab> tab;
};

// Favourite ids: 1..3 the lap displays, 4 distance, 5 elapsed, 6 pace, 7 avg pace, 8 speed,
// 9 avg speed, 10 calories, 11 Kinex, 12 clock, 13 heart rate.
TEST_F (KestrowCustomizeTabTest, TheFavouriteChoiceFollowsTheWatch)
{
    struct Case
    {
        const char* name;
        // An empty optional leaves the attribute off the watch, which must then be shown as pace,
        // id 2; speed is id 11.
        std::optional<bool> speed;
        const char* firmware;
        juce::uint32 heartSensors, lapsMode;
        bool kinex;
        int paceSpeedId;
        // Average pace (7) is missing on C200, which still offers average speed (9). A linked
        // heart sensor adds 13, Kinex adds 11, and laps mode 2 adds lap display 2 at the front.
        std::vector<int> offered;
    } const cases[] = {
        { "no speed attribute", std::nullopt, "C261", 0, 0, false, 2, { 4, 5, 6, 7, 10, 12 } },
        { "speed", true, "C261", 0, 0, false, 11, { 4, 5, 8, 9, 10, 12 } },
        { "old firmware, pace", false, "C200", 0, 0, false, 2, { 4, 5, 6, 10, 12 } },
        { "old firmware, speed", true, "C200", 0, 0, false, 11, { 4, 5, 8, 9, 10, 12 } },
        { "heart-rate sensor, Kinex", false, "C261", 1, 0, true, 2, { 4, 5, 6, 7, 10, 11, 12, 13 } },
        { "auto laps", false, "C261", 0, 2, false, 2, { 2, 4, 5, 6, 7, 10, 12 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        plugIn ([&c] (FakePluginDevice& d) {
            if (c.speed)
                d.setAttributeFromBoolean ("device.display.speed", *c.speed, VornAccess_All);
            d.setAttributeFromText ("device.firmware.version", c.firmware, VornAccess_All);
            d.setAttributeFromUInteger ("sensor.type.2.linked.count", c.heartSensors, VornAccess_All);
            d.setAttributeFromUInteger ("device.laps.mode", c.lapsMode, VornAccess_All);
            d.setAttributeFromBoolean ("device.kinex.ui.enabled", c.kinex, VornAccess_All);
        });
        show();
        EXPECT_EQ (tab->getPaceSpeedCombo().getSelectedId(), c.paceSpeedId);
        EXPECT_EQ (offeredFavourites(), c.offered);
        tab.reset();
        detach();
    }
}

TEST_F (KestrowCustomizeTabTest, SwitchingToSpeedKeepsAPaceFavouriteAsSpeedAndStoresItAsPace)
{
    // Stat code 1 is pace, favourite id 6 in the combo. Switching to speed moves the selection to
    // id 8, while the stored stat must stay 1: that attribute keeps the pace form and
    // device.display.speed carries the choice.
    plugIn ([] (FakePluginDevice& d) { d.setAttributeFromUInteger ("device.workout.stat", 1, VornAccess_All); });
    show();
    EXPECT_EQ (tab->getFavouriteCombo().getSelectedId(), 6);
    choose (tab->getPaceSpeedCombo(), 11);
    EXPECT_EQ (readBoolean ("device.display.speed"), true);
    EXPECT_EQ (tab->getFavouriteCombo().getSelectedId(), 8);
    EXPECT_EQ (readUnsigned ("device.workout.stat"), 1u);
}

TEST_F (KestrowCustomizeTabTest, WithLapsOnTheFavouriteIsTheLapDisplayOrAStat)
{
    struct Case
    {
        juce::uint32 lapsMode;
        int startId, chosenId;
        // An empty optional expects the attribute to be absent after the choice. With auto laps,
        // choosing distance (id 4) writes stat 0 and sets the metric mode; with laps off, choosing
        // calories (id 10) writes stat 4 and leaves the metric mode unwritten.
        std::optional<juce::uint32> stat;
        std::optional<bool> metricMode;
    } const cases[] = {
        { 2, 2, 4, 0, true },                          // auto laps shown; distance chosen
        { 3, 3, 3, std::nullopt, std::nullopt },       // intervals: its lap display is the favourite
        { 0, 5, 10, 4, std::nullopt },                 // laps off: the metric mode is never written
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.lapsMode);
        plugIn ([&c] (FakePluginDevice& d) { d.setAttributeFromUInteger ("device.laps.mode", c.lapsMode, VornAccess_All); });
        show();
        EXPECT_EQ (tab->getFavouriteCombo().getSelectedId(), c.startId);
        if (c.chosenId != c.startId)
        {
            choose (tab->getFavouriteCombo(), c.chosenId);
            EXPECT_EQ (readUnsigned ("device.workout.stat"), c.stat);
            EXPECT_EQ (readBoolean ("device.laps.metric.mode"), c.metricMode);
        }
        tab.reset();
        detach();
    }
}

TEST_F (KestrowCustomizeTabTest, AFavouriteOrSoundTheChoiceDoesNotOfferIsNotSelected)
{
    // Heart rate without its sensor, and a sounds mode the watch does not know.
    plugIn ([] (FakePluginDevice& d) {
        d.setAttributeFromUInteger ("device.workout.stat", 3, VornAccess_All);
        d.setAttributeFromUInteger ("device.sounds.mode", 7, VornAccess_All);
    });
    show();
    // Id 0 is a combo box's answer for no selection. The two reads below make sure that showing
    // the tab does not replace a stored value it cannot offer.
    EXPECT_EQ (tab->getFavouriteCombo().getSelectedId(), 0);
    EXPECT_EQ (tab->getSoundsCombo().getSelectedId(), 1);  // as it was built
    EXPECT_EQ (readUnsigned ("device.workout.stat"), 3u);
    EXPECT_EQ (readUnsigned ("device.sounds.mode"), 7u);
}

TEST_F (KestrowCustomizeTabTest, SoundsRemindersAndTheInvertedScreenAreWritten)
{
    plugIn();
    show();
    EXPECT_EQ (tab->getSoundsCombo().getSelectedId(), 2);  // off when the watch says nothing
    choose (tab->getSoundsCombo(), 3);
    EXPECT_EQ (readUnsigned ("device.sounds.mode"), 2u);

    tab->getRemindersBox().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (readBoolean ("device.reminders.enabled"), true);

    // Images are compared by address, which tells which of the tab's faces the roller holds
    // without looking at pixels.
    const auto* normal = tab->getStatRoller().getShownImage();
    tab->getInvertedBox().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (readBoolean ("device.display.inverted"), true);
    // The preview shows the same stat in its reversed face.
    EXPECT_NE (tab->getStatRoller().getShownImage(), normal);
    EXPECT_EQ (tab->getStatRoller().getShownImage(), &tab->getStripImage (true, tab->getPreviewRow(), false));
}

TEST_F (KestrowCustomizeTabTest, TheWatchButtonsRollThroughTheStatsOfTheLoop)
{
    struct Case
    {
        const char* loop;
        juce::uint32 heartSensors;
        // The preview starts at the loop's first stat, and a press past the last wraps round:
        // "1,7,0" starts at row 0, then shows 1, 4 and 0 again. With a sensor, heart rate (row 10)
        // comes after stat 2 (row 5), although the text "0,3,2" has it before.
        std::vector<int> rowsForward;  // rows shown after each press of the down button
    } const cases[] = {
        { "1,7,0", 0, { 1, 4, 0 } },
        { "0,3,2", 0, { 5, 4 } },          // heart rate skipped without its sensor
        { "0,3,2", 1, { 5, 10, 4 } },
        { "2", 0, { 5, 5 } },              // one stat: nothing rolls
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loop);
        plugIn ([&c] (FakePluginDevice& d) {
            d.setAttributeFromText ("device.workout.loop", c.loop, VornAccess_All);
            d.setAttributeFromUInteger ("sensor.type.2.linked.count", c.heartSensors, VornAccess_All);
        });
        show();
        // Derived from the expected rows: { 5, 5 } has equal ends and two entries, so no roll. The
        // length test lets a longer ring that ends where it began count as rolling.
        const bool rolls = c.rowsForward.front() != c.rowsForward.back() || c.rowsForward.size() > 2;
        for (int row : c.rowsForward)
        {
            // triggerClick() posts the click, so the row can be read only after the messages are
            // delivered.
            tab->getDownButton().triggerClick();
            deliverMessages();
            EXPECT_EQ (tab->getPreviewRow(), row);
        }
        // The row already names the stat being rolled to, while the roller is still on its way
        // there after the last press.
        EXPECT_EQ (tab->getStatRoller().getPhase() != RollerScroller::idle, rolls);
        tab.reset();
        detach();
    }
}

TEST_F (KestrowCustomizeTabTest, TheEditButtonShowsNothingBeforeTheWatchIsReady)
{
    plugIn();
    // show() is not used because the test needs the moment before deviceReady(). The parent
    // matters as well: the try-it dialog is added to the component that holds the tab, here body.
    tab = std::make_unique<KestrowCustomizeTab> (theme());
    juce::Component body;
    body.setSize (721, 329);
    body.addAndMakeVisible (*tab);
    tab->getEditStatLoopButton().triggerClick();
    deliverMessages();
    EXPECT_EQ (tab->getEditStatsDialog(), nullptr);
    EXPECT_EQ (tab->getTryItDialog().getParentComponent(), nullptr);

    tab->deviceReady();
    tab->getEditStatLoopButton().triggerClick();
    deliverMessages();
    ASSERT_NE (tab->getEditStatsDialog(), nullptr);
    EXPECT_TRUE (tab->getEditStatsDialog()->isVisible());
    EXPECT_EQ (tab->getTryItDialog().getParentComponent(), &body);
    tab->exit();
    EXPECT_FALSE (tab->getEditStatsDialog()->isVisible());
    EXPECT_EQ (tab->getTryItDialog().getParentComponent(), nullptr);
    // body is local while the tab lives on until TearDown, so the tab is taken out before body
    // goes.
    body.removeAllChildren();
}

// The rollers show the faces cut to the loop line's band: each face has something drawn in
// that band and nothing below it, in both forms, and the two forms differ.
TEST_F (KestrowCustomizeTabTest, EveryStatFaceIsCutToTheLoopLineInBothForms)
{
    // The faces are made with the tab, so neither a watch nor show() is needed.
    tab = std::make_unique<KestrowCustomizeTab> (theme());
    // Counts the rows, starting at from and stopping short of to, that have at least one pixel not
    // fully transparent; the break keeps a row from counting twice. The upper end is cut to the
    // image's height.
    const auto opaqueRows = [] (const juce::Image& image, int from, int to) {
        int count = 0;
        for (int y = from; y < juce::jmin (to, image.getHeight()); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    ++count;
                    break;
                }
        return count;
    };
    // Mean brightness of the fully opaque pixels, leaving out half-transparent edges that would
    // blur the figure. An image without such pixels gives -1, outside the 0 to 1 of a real mean.
    const auto inkBrightness = [] (const juce::Image& image) {
        float sum = 0.0f;
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() == 255)
                {
                    sum += pixel.getBrightness();
                    ++count;
                }
        return count > 0 ? sum / (float) count : -1.0f;
    };
    for (int row = 0; row < KestrowCustomizeTab::previewRows; ++row)
        for (bool metric : { false, true })
            for (bool inverted : { false, true })
            {
                SCOPED_TRACE (juce::String (row) + (metric ? " km" : " mi") + (inverted ? " reversed" : ""));
                for (const auto* face : { &tab->getStripImage (inverted, row, metric), &tab->getLabelImage (inverted, row) })
                {
                    ASSERT_TRUE (face->isValid());
                    EXPECT_GT (opaqueRows (*face, 0, 18), 3);
                    EXPECT_EQ (opaqueRows (*face, 18, face->getHeight()), 0);
                }
                // Dark ink on the light screen, light ink on the dark one.
                EXPECT_EQ (inkBrightness (tab->getStripImage (inverted, row, metric)) > 0.5f, inverted);
            }
    // Every face the tables name is in the art table in both forms.
    std::vector<const char*> stems;
    for (const auto& row : KestrowCustomizeTab::previewTable())
        stems.insert (stems.end(), { row.labelStem, row.milesStem, row.kilometresStem });
    for (const auto& row : KestrowCustomizeTab::favouriteTable())
        stems.insert (stems.end(), { row.milesStem, row.kilometresStem });
    for (const char* stem : stems)
    {
        // A table entry may have no stem for a form, and a null would break the std::string built
        // below.
        if (stem == nullptr)
            continue;
        for (const char* form : { "_png", "_reversed_png" })
        {
            EXPECT_NE (Art::find (std::string (stem) + form), nullptr) << stem << form;
        }
    }
}
} // namespace
} // namespace Linkora::Test

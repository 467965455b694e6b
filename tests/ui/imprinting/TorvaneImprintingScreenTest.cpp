// Both bands' set-up screens against fake bands: the defaults a fresh band gets, the pages
// that follow the band's imprint state, the one-time token fetched over several polls, the
// writes of 30 and 100 followed on later polls instead of waited for, situation reports shown
// by the screen itself, and the pretended charge of the battery options.

#include "ImprintingTestSupport.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "devices/AttributeKeys.h"
#include "devices/TorvaneDevice.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/screens/imprinting/ImprintBattery.h"
#include "ui/screens/imprinting/OstrelImprintingScreen.h"
#include "ui/screens/imprinting/TorvaneImprintingScreen.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
class TorvaneImprintingScreenTest : public BandTest
{
protected:
    void TearDown() override
    {
        screen.reset();
        BandTest::TearDown();
    }

    /** The screen for the attached band, as the window's factory builds it. */
    TorvaneImprintingScreen& makeScreen()
    {
        auto made = std::make_unique<RecordingOwner>();
        owner = made.get();
        auto built = DeviceFamilies::makeSetUpScreen (current().get(), std::move (made));
        screen.reset (dynamic_cast<TorvaneImprintingScreen*> (built.release()));
        return *screen;
    }

    void poll (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            screen->poll (*current());
    }

    juce::String pageShown() const
    {
        auto* page = screen->getCurrentPage();
        for (const char* name : { "personalize", "tour_1", "tour_3", "tour_4" })
            if (page != nullptr && page == screen->findPage (name))
                return name;
        return page == nullptr ? "none" : "?";
    }

    std::unique_ptr<TorvaneImprintingScreen> screen;
    RecordingOwner* owner = nullptr;
};

// A fresh band gets its clock, orientation and display loop at once, and a second-generation
// one its six factory settings too; a band that is further on gets none of them.
TEST_F (TorvaneImprintingScreenTest, AFreshBandGetsItsDefaultsAndOnlyAFreshOne)
{
    struct Case
    {
        const char* product;
        unsigned int state;
        bool secondGeneration;
    };
    const Case cases[] = { { "torvane", 0, false }, { "torvanese", 0, true }, { "torvanese", 3, true }, { "torvane", 5, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.product) + " in " + juce::String (c.state));
        auto band = attachBand (c.product, c.state);
        band->setAttributeFromBoolean (Keys::clock24HourMode, true, VornAccess_All);
        makeScreen();
        auto device = current();
        const bool fresh = c.state == 0;
        EXPECT_EQ (device->getAttributeAsBoolean (Keys::clock24HourMode, true), ! fresh);
        EXPECT_EQ (device->getAttributeAsString (Keys::displayLoop, "absent"),
                   fresh ? (c.secondGeneration ? "6" : "") : "absent");
        const bool six = fresh && c.secondGeneration;
        EXPECT_EQ (device->getAttributeAsBoolean (Keys::sessionLight, false), six);
        EXPECT_EQ (device->getAttributeAsUInteger (Keys::goalCelebration, 0), six ? 1u : 0u);
        EXPECT_EQ (device->getAttributeAsUInteger (Keys::moveRemindersHours, 0), six ? 0x3FE00u : 0u);
        EXPECT_EQ (device->getAttributeAsBoolean (Keys::moveRemindersShow, true), ! six);
        EXPECT_EQ (device->getAttributeAsBoolean (Keys::moveReminders24Hour, true), ! six);
        screen.reset();
        detach();
    }
}

// The pages follow the band: nothing while it is fresh, the personalisation page while it is
// set up on the web, the tour from the first charge on; a band back at 0 shows
// personalisation again, and a jump past 20 ends in Complete with 100 written to the band.
TEST_F (TorvaneImprintingScreenTest, ThePagesFollowTheBandsState)
{
    auto band = attachBand ("torvane", 0);
    makeScreen();
    EXPECT_EQ (pageShown(), "none") << "a fresh band shows nothing until it moves";
    const std::pair<unsigned int, const char*> walk[] = { { 3, "personalize" }, { 0, "personalize" }, { 10, "personalize" },
                                                          { 3, "personalize" }, { 25, "tour_1" } };
    for (const auto& [state, page] : walk)
    {
        SCOPED_TRACE (state);
        band->setAttributeFromUInteger (Keys::imprintState, state, VornAccess_All);
        poll();
        EXPECT_EQ (pageShown(), page);
    }
    EXPECT_EQ (screen->getImprintingState(), 100u);
    EXPECT_EQ (current()->getAttributeAsUInteger (Keys::imprintState, 0), 100u);
    EXPECT_FALSE (screen->isActive());
}

// A band state the plug-in has not committed, or a busy plug-in, is followed only later.
TEST_F (TorvaneImprintingScreenTest, AStateTheBandHasNotCommittedWaitsForALaterPoll)
{
    auto band = attachBand ("torvane", 0);
    makeScreen();
    band->setAttributeFromUInteger (Keys::imprintState, 3, VornAccess_All);
    band->committedWrites = false;
    poll (3);
    EXPECT_EQ (screen->getImprintingState(), 0u);
    band->committedWrites = true;
    band->busy = true;
    poll();
    EXPECT_EQ (screen->getImprintingState(), 0u);
    band->busy = false;
    poll();
    EXPECT_EQ (screen->getImprintingState(), 3u);
}

// The token comes through the routine, a step on each poll: the set-up page opens with it
// once, and a second entry into DinGenerated asks nothing more; an empty answer lets the next
// entry try again.
TEST_F (TorvaneImprintingScreenTest, TheOneTimeTokenIsFetchedOverPollsAndOnlyOnce)
{
    auto& s = scriptFor();
    s.answer = "";
    auto band = attachBand ("torvane", 3);
    makeScreen();
    band->setAttributeFromUInteger (Keys::imprintState, 5, VornAccess_All);
    poll();
    EXPECT_TRUE (screen->isTokenPending()) << "the routine answers after a few steps, not at once";
    EXPECT_TRUE (s.launchedWith.isEmpty());
    poll (3);
    EXPECT_FALSE (screen->isTokenPending());
    EXPECT_EQ (s.launchedWith.joinIntoString ("|"), "") << "opened without a token";

    s.answer = "tok-123";
    for (const unsigned int state : { 3u, 5u, 3u, 5u })
    {
        band->setAttributeFromUInteger (Keys::imprintState, state, VornAccess_All);
        poll (4);
    }
    EXPECT_EQ (s.askedFor.joinIntoString (","), "DIN-42,DIN-42");
    EXPECT_EQ (s.launchedWith.joinIntoString ("|"), "|tok-123");
    EXPECT_EQ (screen->getOneTimeToken(), "tok-123");
    EXPECT_EQ (pageShown(), "personalize");
}

// The member page asked for while a band is set up (the first-use pictures' LOGIN, the
// personalize page's link) is the set-up page signed in with a token from the band's identity.
// Before the band has one nothing opens (the page opens by itself once it has); a band set up
// on the web gets the account page, which needs no token.
TEST_F (TorvaneImprintingScreenTest, TheMemberPageOfABandBeingSetUpCarriesTheBandsToken)
{
    auto& s = scriptFor();
    auto band = attachBand ("torvane", 5);
    makeScreen();
    poll (4);  // the page the band's identity opened by itself
    ASSERT_EQ (s.launchedWith, juce::StringArray ("tok-123"));

    struct Case
    {
        unsigned int state;
        juce::StringArray opened;
    };
    const Case cases[] = {
        { 0, {} },
        { 3, {} },
        { 5, juce::StringArray ("tok-123") },
        { 10, juce::StringArray (juce::String()) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        band->setAttributeFromUInteger (Keys::imprintState, c.state, VornAccess_All);
        s.launchedWith.clear();
        EXPECT_TRUE (screen->launchVornNet()) << "the screen has a page of its own";
        for (int i = 0; i < 4 && screen->isTokenPending(); ++i)
            screen->poll (*current());
        EXPECT_EQ (s.launchedWith, c.opened);
    }
    EXPECT_EQ (s.askedFor, juce::StringArray ({ "DIN-42", "DIN-42" }));
}

// A refused token is logged and handed to the window as a situation report; the page still
// changes.
TEST_F (TorvaneImprintingScreenTest, ARefusedTokenGoesToTheWindowAsAReport)
{
    auto& s = scriptFor();
    s.throwWebFailure = true;
    s.stepsBeforeAnswer = 0;
    attachBand ("torvane", 5);
    makeScreen();
    ASSERT_EQ (owner->posted.size(), 1u);
    EXPECT_EQ (owner->posted[0]->serviceErrorCode, 77);
    EXPECT_TRUE (s.launchedWith.isEmpty());
    EXPECT_EQ (pageShown(), "personalize");
}

// The band takes its time to commit 30 and 100: the screen writes, returns, and follows the
// commit on its polls; only once 100 is in does the window open the customize tab and show
// the reset button.
TEST_F (TorvaneImprintingScreenTest, WritesOfTheBandsStateAreFollowedOnPollsNotWaitedFor)
{
    auto band = attachBand ("torvane", 20);
    band->setAttributeFromUInteger (Keys::batteryCurrentPercent, 80, VornAccess_All);
    band->committedWrites = false;
    makeScreen();
    EXPECT_TRUE (screen->isStateWritePending());
    EXPECT_EQ (current()->getAttributeAsUInteger (Keys::imprintState, 0), 30u) << "first charge done: 30 written";
    EXPECT_EQ (pageShown(), "tour_1");

    poll();  // the band reads 30: Complete, 100 written
    EXPECT_EQ (current()->getAttributeAsUInteger (Keys::imprintState, 0), 100u);
    poll (2);
    EXPECT_TRUE (owner->tabs.isEmpty()) << "nothing follows 100 before the band has it";
    EXPECT_EQ (owner->resetButtonShown, 0);

    band->committedWrites = true;
    poll();
    EXPECT_FALSE (screen->isStateWritePending());
    EXPECT_EQ (owner->tabs.joinIntoString (","), "customize");
    EXPECT_EQ (owner->resetButtonShown, 1);
}

// With "tvse-fake-reset" the screen starts in the first charge whatever the band says, without
// the Fresh defaults, and a full battery moves it on to FirstChargeComplete at once.
TEST_F (TorvaneImprintingScreenTest, PretendedResetsStartInTheFirstCharge)
{
    Options::getInstance()->setBoolOption ("tvse-fake-reset", true, OptionSource::CommandLine);
    for (const unsigned int percent : { 20u, 80u })
    {
        SCOPED_TRACE (percent);
        auto band = attachBand ("torvanese", 0);
        band->setAttributeFromUInteger (Keys::batteryCurrentPercent, percent, VornAccess_All);
        makeScreen();
        EXPECT_EQ (screen->getImprintingState(), percent >= 50 ? 30u : 20u);
        EXPECT_EQ (pageShown(), "tour_1");
        EXPECT_EQ (current()->getAttributeAsBoolean (Keys::clock24HourMode, true), true) << "no Fresh defaults";
        // The six writes look at the band's own state: still 0 unless the full battery had 30
        // written already.
        EXPECT_EQ (current()->getAttributeAsBoolean (Keys::sessionLight, false), percent < 50);
        screen.reset();
        detach();
    }
}

// While the band is being set up, the screen shows a report itself, before any body: a retry
// offered and taken goes to the controller.
TEST_F (TorvaneImprintingScreenTest, ReportsWhileSettingUpAreTheScreensOwn)
{
    attachBand ("torvane", 10);
    makeScreen();
    ASSERT_TRUE (screen->isActive());
    SitRep report (new WebException { 503, 4, 0 });
    report.webFailure = 1;
    owner->alertAnswer = ModalResult::rightmostButton;
    int result = -1;
    EXPECT_TRUE (screen->offerSitRep (report, result));
    EXPECT_EQ (result, ModalResult::rightmostButton);
    EXPECT_EQ (owner->retries, 1);
    EXPECT_EQ (owner->broughtToFront, 1);
    EXPECT_EQ (owner->alerts.size(), 1);
}

// The window's factory gives the first band the first band's screen and both kinds of the
// second generation (the band and its minimal sibling) theirs; a device that is not a band, no
// device or no window to report to gets none.
TEST_F (TorvaneImprintingScreenTest, EachBandGetsItsGenerationsScreenAndNothingElseGetsOne)
{
    DeviceManager::registerDeviceClass ("sarkel", [] (VornDevice_I* d) { return new BasicDeviceModel (d, "Sarkel", "device_name_sarkel_png"); });
    const struct
    {
        const char* product;
        bool screen, secondGeneration;
    } cases[] = { { "torvane", true, false }, { "torvanese", true, true }, { "sarkel", true, true }, { "kestrow", false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        attachBand (c.product, 100);
        auto built = DeviceFamilies::makeSetUpScreen (current().get(), std::make_unique<RecordingOwner>());
        EXPECT_EQ (dynamic_cast<TorvaneImprintingScreen*> (built.get()) != nullptr, c.screen);
        EXPECT_EQ (dynamic_cast<OstrelImprintingScreen*> (built.get()) != nullptr, c.secondGeneration);
        EXPECT_EQ (DeviceFamilies::makeSetUpScreen (current().get(), nullptr), nullptr) << "no window to report to";
        built.reset();
        detach();
    }
    EXPECT_EQ (DeviceFamilies::makeSetUpScreen (nullptr, std::make_unique<RecordingOwner>()), nullptr);
}

TEST (ImprintBatteryTest, ThePretendedChargeRisesByOneEveryRateReadings)
{
    ImprintBattery::Simulation simulation;
    juce::StringArray readings;
    for (int i = 0; i < 7; ++i)
        readings.add (juce::String (simulation.next (50, 3)));
    EXPECT_EQ (readings.joinIntoString (","), "50,50,51,51,51,52,52");

    ImprintBattery::Simulation capped { 0, 60 };
    EXPECT_EQ (capped.next (50, 1), 100);
}

TEST (ImprintBatteryTest, ALevelOptionAtOrBelowTheBandsLevelReadsFull)
{
    struct Case
    {
        unsigned int level;
        int option;
        unsigned int expected;
    };
    const Case cases[] = { { 3, 2, 4 }, { 3, 3, 4 }, { 2, 3, 2 }, { 3, 4, 3 }, { 1, -1, 1 }, { 0, 0, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (ImprintBattery::applyLevelOption (c.level, c.option), c.expected) << c.level << " with " << c.option;
}
} // namespace Linkora::Test

// The wristband models (first generation, second generation and its Sarkel variant) on
// simulated bands: firmware versions, boot block, hardware faults and their effect on
// uploads, identity and web-check queries, time-outs and the goal-aware situation report.

#include "SimulatedDeviceTest.h"
#include "core/Language.h"
#include "core/Options.h"
#include "core/SitRep.h"
#include "devices/AttributeKeys.h"
#include "models/Ostrel.h"
#include "models/Sarkel.h"
#include "models/Torvane.h"

#include <memory>

namespace Linkora::Test
{
namespace
{
/** What a version comparison gave: its sign, or the text it threw. */
struct WristbandComparison
{
    // Stays 0 when the comparison threw, so a table row that expects an error text also expects
    // sign 0.
    int sign = 0;
    std::string thrown;
};

// Folds both outcomes of a comparison into one value, so that a single table row can state either.
// Only a thrown const char* is caught. An exception of another type goes on to the test framework
// and fails the test there.
WristbandComparison compareWristbandVersions (const char* a, const char* b)
{
    try
    {
        const int result = Wristband::compareVersionTexts (a, b);
        // The size of the result is dropped, since the rows state an order and no distance. A
        // result of 7 becomes 1 - 0 = 1, a result of -7 becomes 0 - 1 = -1, and 0 stays 0.
        return { (result > 0) - (result < 0), {} };
    }
    catch (const char* text)
    {
        return { 0, text };
    }
}
} // namespace

// The rows fix an order of checks as well as an order of versions. "X1.2" against itself gives 0
// while "X1.2" against "X1.3" throws, so equality is settled before validity. A prefixed version
// never compares with a plain one, whichever side it stands on.
TEST (WristbandFirmwareVersion, ComparesOnlyVersionsOfOneKind)
{
    const std::string invalid = "compareFirmwareVersion: invalid version";
    const std::string mismatched = "compareFirmwareVersion: mismatched version types";
    const struct
    {
        const char* a;
        const char* b;
        int sign;
        std::string thrown;
    } cases[] = {
        { "1.10", "1.9", 1, {} },           // the minor part is a number, not a fraction
        { "F1.2", "F1.3", -1, {} },
        { "B2.0", "B1.99", 1, {} },
        { "F1.60", "F1.60", 0, {} },
        { "X1.2", "X1.2", 0, {} },          // equal texts are equal, valid or not
        { "F1.2", "B1.3", 0, mismatched },
        { "1.2", "F1.2", 0, mismatched },
        { "F1.2", "1.2", 0, mismatched },
        { "12", "1.2", 0, invalid },        // shorter than three characters
        { "1.2", "12", 0, invalid },
        { "1.2.3", "1.2", 0, invalid },     // a second dot
        { "X1.2", "X1.3", 0, invalid },     // neither F nor B
        { "F12", "F1.2", 0, invalid },      // no dot
        { "F1.2a", "F1.2", 0, invalid },
        { "99999999999.1", "1.1", 1, {} },  // too long for the counter, still the newer
    };
    for (const auto& c : cases)
    {
        const auto result = compareWristbandVersions (c.a, c.b);
        // Both fields are checked on each row: an ordering row fails if something was thrown, and
        // an error row fails if a sign came back instead of the text.
        EXPECT_EQ (result.thrown, c.thrown) << c.a << " vs " << c.b;
        EXPECT_EQ (result.sign, c.sign) << c.a << " vs " << c.b;
    }
}

//==============================================================================
class WristbandTest : public SimulatedDeviceTest
{
protected:
    // A cast from null gives null, so a band that was not taken up and a band of the wrong class
    // end in the same recorded failure. EXPECT does not stop the test, so callers must check the
    // pointer before they use it. Asking for Ostrel also accepts a Sarkel, which derives from it.
    template <class Model>
    Model* plugInAs (const char* scenario, const Json::Value& attributes = {})
    {
        auto* model = dynamic_cast<Model*> (plugIn (scenario, attributes));
        EXPECT_NE (model, nullptr) << scenario << " was not taken up by the expected model";
        return model;
    }

    /** One band at a time: with two attached the manager has no current device. */
    void unplugLast()
    {
        // The last entry names the band plugged in most recently. Tests that go through a table
        // call this at the end of each pass, before the next band is plugged in.
        unplug (pluggedIn[pluggedIn.size() - 1]);
        waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true);
    }

    // Sets the three flags in each call, so a row states its whole hardware condition and takes
    // none of it from the scenario.
    static Json::Value hardware (bool accel, bool flash, bool hot)
    {
        Json::Value a;
        a[Keys::accelPresent] = accel;
        a[Keys::flashPresent] = flash;
        a[Keys::batteryTemperature] = hot;
        return a;
    }
};

// Two faults at once get a code of their own: flash missing and battery hot gives
// severalHardwareFaults, not one of the two single codes. The pair of missing parts gives the same
// code, so the code alone does not tell which faults are meant.
TEST_F (WristbandTest, FirstGenerationFaultCodeAndWhetherItBlocksUploads)
{
    const struct
    {
        bool accel, flash, hot;
        int code;
    } cases[] = {
        { true, true, false, Torvane::noHardwareFault },
        { false, true, false, Torvane::accelerometerMissing },
        { true, false, false, Torvane::flashMissing },
        { true, true, true, Torvane::batteryTooHot },
        { false, false, false, Torvane::severalHardwareFaults },
        { true, false, true, Torvane::severalHardwareFaults },
    };
    for (const auto& c : cases)
    {
        auto* band = plugInAs<Torvane> ("torvane-healthy", hardware (c.accel, c.flash, c.hot));
        ASSERT_NE (band, nullptr);
        EXPECT_EQ (band->getHardwareFault(), c.code) << c.accel << c.flash << c.hot;
        // Uploads depend on the accelometer flag alone, not on the fault code. The row with flash
        // missing and a hot battery has severalHardwareFaults and still lets uploads through,
        // while the row with both parts missing has the same code and blocks them.
        EXPECT_EQ (band->isFaultBlockingUpload(), ! c.accel);
        EXPECT_EQ (band->isAccelPresent(), c.accel);
        EXPECT_EQ (band->isFlashPresent(), c.flash);
        // Heat is not missing hardware: with both parts present and a hot battery the fault code
        // is set, yet this answers false.
        EXPECT_EQ (band->isHardwareMissing(), ! c.accel || ! c.flash);
        unplugLast();
    }
}

// No attributes are passed here, so the faults come from the scenarios themselves. A change to one
// of those scenarios shows up in this test and not in the table test before it.
TEST_F (WristbandTest, ShippedFaultScenariosBlockOrAllowUploads)
{
    auto* noAccel = plugInAs<Torvane> ("torvane-no-accel");
    ASSERT_NE (noAccel, nullptr);
    EXPECT_EQ (noAccel->getHardwareFault(), Torvane::accelerometerMissing);
    EXPECT_TRUE (noAccel->isFaultBlockingUpload());
    unplugLast();

    auto* hot = plugInAs<Torvane> ("torvane-battery-hot");
    ASSERT_NE (hot, nullptr);
    EXPECT_EQ (hot->getHardwareFault(), Torvane::batteryTooHot);
    EXPECT_FALSE (hot->isFaultBlockingUpload());
}

// Both parts are missing and the battery is hot, yet the fault code stays 0. Callers must
// therefore not read code 0 as permission to upload: on this generation the block comes from the
// presence flags.
TEST_F (WristbandTest, SecondGenerationHasNoFaultCodeButKeepsThePresenceFlags)
{
    auto* band = plugInAs<Ostrel> ("torvanese-healthy", hardware (false, false, true));
    ASSERT_NE (band, nullptr);
    EXPECT_EQ (band->getHardwareFault(), 0);
    EXPECT_TRUE (band->isFaultBlockingUpload());
    EXPECT_TRUE (band->isHardwareMissing());
}

TEST_F (WristbandTest, SecondGenerationBandsAreTakenUpUnderTheirOwnNames)
{
    const struct
    {
        const char* scenario;
        const char* className;
        const char* nameImage;
    } cases[] = {
        { "torvanese-healthy", "Torvane SE", "device_name_torvane_png" },
        { "sarkel-healthy", "Sarkel", "device_name_sarkel_png" },
    };
    for (const auto& c : cases)
    {
        // Both scenarios are asked for as Ostrel, because the Sarkel variant passes that cast too.
        // The name, the image and the second cast below tell the two apart.
        auto* band = plugInAs<Ostrel> (c.scenario);
        ASSERT_NE (band, nullptr);
        EXPECT_STREQ (band->getClassName(), c.className);
        EXPECT_EQ (band->getDeviceNameImage(), c.nameImage);
        // Checked in both directions: the "Sarkel" row must cast to Sarkel and the "Torvane SE"
        // row must not.
        EXPECT_EQ (dynamic_cast<Sarkel*> (band) != nullptr, juce::String (c.className) == "Sarkel");
        EXPECT_FALSE (band->hasBackgroundHardwareFault()) << "a band that passed its self test";
        unplugLast();
    }
}

TEST_F (WristbandTest, BandWrittenThroughAHiddenCopyHeldUpBeforeItsRenameIsTakenUpOnce)
{
    // A scenario written the way replaceWithText writes it, with the writer held up (a loaded
    // machine) for many poll intervals between the finished hidden copy and its rename. Taken
    // for a band, the copy arrived, departed at the rename and the real band arrived as a new
    // device: a wait that had caught the first never saw it ready.
    auto* manager = DeviceManager::getInstance();
    const auto file = nextScenarioFile ("torvanese-healthy");
    // The copy lies in the same folder and keeps the .json ending, so neither the folder nor the
    // ending sets it apart from a real scenario. What differs is the name: for a file x.json the
    // copy is .x_temp5e1f.json, with a leading dot.
    const auto copy = file.getSiblingFile ("." + file.getFileNameWithoutExtension() + "_temp5e1f.json");
    const juce::ScopeGuard removeCopy { [copy] { copy.deleteFile(); } };  // a band left behind by a failure
    ASSERT_TRUE (copy.replaceWithText (scenarioText ("torvanese-healthy", {})));
    // The writer held up for many poll intervals: time enough for a band to arrive, had the
    // copy been taken for one (this wait runs out when all is well).
    EXPECT_FALSE (waitUntil ([manager] { return manager->getNumDevices() > 0; }, 1000, 5, true))
        << "the hidden copy was taken up as a band";
    // The content is already complete under the hidden name, so the band appears under its real
    // name by a rename and not by a write that could be seen half done.
    ASSERT_TRUE (copy.moveFileTo (file));

    auto* band = dynamic_cast<Ostrel*> (waitForTakeUp (file.getFileNameWithoutExtension()));
    ASSERT_NE (band, nullptr);
    // Two counts are needed. The manager's number tells what is attached now and would also be 1
    // if the copy had come and gone before the real band; the held models are there to show such
    // an extra take-up.
    EXPECT_EQ (heldModels.size(), 1u);
    EXPECT_EQ (manager->getNumDevices(), 1);
}

TEST_F (WristbandTest, BandPulledOutWhileBeingTakenUpAndPutBackIsTakenUpAgain)
{
    // A real band can be pulled out and put back within milliseconds, before the program has
    // finished taking it up. The second arrival is a new device: that one is taken up and
    // ready, and the first is let go.
    auto* manager = DeviceManager::getInstance();
    const auto first = nextScenarioFile ("torvanese-healthy");
    ASSERT_TRUE (first.replaceWithText (scenarioText ("torvanese-healthy", {})));
    // Waits until the manager counts the device and no longer. Waiting until the band is ready
    // would let the take-up finish, and the unplugging below would no longer fall into it.
    ASSERT_TRUE (waitUntil ([manager] { return manager->getNumDevices() == 1; }, waitMs, 1, true));
    // This reference keeps the first device alive after its removal. Without it the second band
    // could be created at the same address, and the comparison of the two pointers below would
    // prove nothing.
    const auto departed = manager->getCurrentDevice();
    ASSERT_NE (departed, nullptr);
    unplug (first.getFileNameWithoutExtension());

    // Nothing waits for the first device to leave before this, so the second arrival may overlap
    // with the departure, as it does when a band is put back within milliseconds.
    auto* band = plugInAs<Ostrel> ("torvanese-healthy");
    ASSERT_NE (band, nullptr);
    EXPECT_NE (static_cast<Device*> (band), departed.get());
    EXPECT_TRUE (waitUntilRemoved (*departed));
    EXPECT_FALSE (band->isDetached());
    EXPECT_EQ (manager->getCurrentDevice().get(), static_cast<Device*> (band));
    EXPECT_FALSE (band->getSerialNumber().isEmpty()) << "the band taken up answers from its plug-in device";
}

TEST_F (WristbandTest, SecondGenerationSelfTestDecidesTheBackgroundFaultReport)
{
    const auto status = [] (juce::uint32 value, const char* firmware, const char* selfTest) {
        Json::Value a;
        // A nested key such as "uint" or "binary" names the type of the value, while the firmware
        // version is a plain string and needs none.
        a[Keys::status]["uint"] = value;
        a[Keys::firmwareVersion] = firmware;
        a[Keys::selfTest]["binary"] = selfTest;
        return a;
    };
    const struct
    {
        Json::Value attributes;
        bool fault;
    } cases[] = {
        { status (0x20000, "F2.31", "AAAAAAAAAAA="), false },        // passed
        { status (0x20000, "F2.31", "AAAEAAAAAAA="), true },         // a failed test byte
        { status (0x20000, "F2.31", ""), false },                    // no test bytes
        { status (0, "F2.31", "AAAAAAAAAAA="), true },               // the status bit is clear
        { status (0, "A0.34.1020a", "AAAAAAAAAAA="), false },        // ... except on that firmware
        { status (0, "A0.34.1020a", "AAEAAAAAAAA="), true },
    };
    for (const auto& c : cases)
    {
        {
            auto* band = plugInAs<Ostrel> ("torvanese-healthy", c.attributes);
            ASSERT_NE (band, nullptr);
            // Held while used: the plug-in's thread destroys the band once it is unplugged.
            const VornObjectPtr<Device> keep (band);
            EXPECT_EQ (band->hasBackgroundHardwareFault(), c.fault) << c.attributes.toStyledString();
        }
        // Stands outside the inner block on purpose: keep has been released by then, so this test
        // no longer holds the band while it waits for it to go.
        unplugLast();
    }

    auto* failed = plugInAs<Ostrel> ("torvanese-self-test-failed");
    ASSERT_NE (failed, nullptr);
    EXPECT_TRUE (failed->hasBackgroundHardwareFault());
    // The argument decides whether there is a text at all. With 1 the report names the band and
    // the reason; with 0 it is empty although the same band failed its self test.
    EXPECT_EQ (failed->getHardwareFaultReport (1), "Torvane SE HW/FW fault report Failed self test");
    EXPECT_EQ (failed->getHardwareFaultReport (0), "");
}

TEST_F (WristbandTest, FirmwareVersionsByImageType)
{
    auto* first = plugInAs<Torvane> ("torvane-healthy");
    ASSERT_NE (first, nullptr);
    // An empty image type joins the two versions with a slash: "F1.52" for main and "2.18" for net
    // give "F1.52/2.18". The types are matched by case, so "Main" finds nothing.
    EXPECT_EQ (first->getFirmwareVersion ("", -1), "F1.52/2.18");
    EXPECT_EQ (first->getFirmwareVersion ("main", -1), "F1.52");
    EXPECT_EQ (first->getFirmwareVersion ("net", -1), "2.18");
    EXPECT_EQ (first->getFirmwareVersion ("Main", -1), "");
    EXPECT_EQ (first->getDefaultFirmwareImageType(), "net");
    first->setAttributeFromString (Keys::vnFirmwareVersion, "");
    EXPECT_EQ (first->getFirmwareVersion ("", -1), "F1.52") << "no separator without a network-processor version";
    unplugLast();

    auto* second = plugInAs<Ostrel> ("torvanese-healthy");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getFirmwareVersion ("", -1), "F2.31");
    // This generation has no "net" image, so the answer is an empty string and a line in the log,
    // which is checked at the end. Callers cannot tell an unknown type from a missing version by
    // the answer alone.
    EXPECT_EQ (second->getFirmwareVersion ("net", -1), "");
    EXPECT_EQ (second->getDefaultFirmwareImageType(), "");
    EXPECT_TRUE (logSinceStart().contains ("Firmware Version requested for unknown image type: net"));
}

// Without the flag, the first generation counts as being in its boot block when the network
// version is empty, is "0.0" or has 255 as its last part: "1.255" does, "1.25" does not. The
// second generation ignores that version and follows the flag alone. A set flag wins on both.
TEST_F (WristbandTest, BootBlockOfTheFirstGenerationFollowsItsNetworkProcessor)
{
    const struct
    {
        const char* net;
        bool flag;
        bool first, second;
    } cases[] = {
        { "2.18", false, false, false }, { "1.25", false, false, false }, { "1.255", false, true, false },
        { "2.0.255", false, true, false }, { "0.0", false, true, false }, { "", false, true, false },
        { "2.18", true, true, true },
    };
    for (const bool firstGeneration : { true, false })
    {
        // The conditional operator needs one common type for its two branches, hence the casts to
        // the base class. A failed plug-in stays null through the cast and is caught by the next
        // check.
        Device* band = firstGeneration ? (Device*) plugInAs<Torvane> ("torvane-healthy") : (Device*) plugInAs<Ostrel> ("torvanese-healthy");
        ASSERT_NE (band, nullptr);
        for (const auto& c : cases)
        {
            // One band serves the whole table, so both attributes are written on each pass.
            // Otherwise a value from the row before would carry over into the next one.
            band->setAttributeFromString (Keys::vnFirmwareVersion, c.net);
            band->setAttributeFromBoolean (Keys::inBootBlock, c.flag);
            EXPECT_EQ (band->isInBootBlock(), firstGeneration ? c.first : c.second) << band->getClassName() << " " << c.net << " " << c.flag;
        }
        unplugLast();
    }
}

TEST_F (WristbandTest, NetworkImagesNeedConfirmedFlash)
{
    // Builds a fresh list for each pass, because the filter edits the list it is given. Having
    // each type twice and interleaved shows that a filter must drop both "net" entries and not
    // just the first.
    auto images = [] {
        juce::Array<FirmwareImageEntry> list;
        for (const char* type : { "main", "net", "main", "net" })
            list.add ({ type, {}, {} });
        return list;
    };
    for (const bool flash : { true, false })
    {
        auto* band = plugInAs<Torvane> ("torvane-healthy", hardware (true, flash, false));
        ASSERT_NE (band, nullptr);
        auto list = images();
        band->filterFirmwareImages (list);
        juce::StringArray types;
        for (const auto& entry : list)
            types.add (entry.imageType);
        EXPECT_EQ (types.joinIntoString (","), flash ? "main,net,main,net" : "main,main");
        unplugLast();
    }
}

// An empty identity is accepted up to state 4 and counts as lost at state 5. At 100 the web check
// is no longer due, but an empty identity is still reported as incomplete: the two answers are
// independent.
TEST_F (WristbandTest, IdentityAndWebChecksFollowTheImprintState)
{
    auto* band = plugInAs<Torvane> ("torvane-healthy");
    ASSERT_NE (band, nullptr);
    const struct
    {
        unsigned int imprint;
        const char* din;
        bool identityComplete, webCheckDue;
    } cases[] = {
        { 0, "", true, true },        // no identity expected yet
        { 4, "", true, true },
        { 5, "", false, true },       // identity obtained but lost
        { 5, "DIN-1", true, true },
        { 100, "", false, false },    // a fully imprinted band checks no more
    };
    for (const auto& c : cases)
    {
        band->setAttributeFromUInteger (Keys::imprintState, c.imprint);
        band->setAttributeFromString (Keys::din, c.din);
        EXPECT_EQ (band->isDesktopDataCurrent(), c.identityComplete) << c.imprint << " " << c.din;
        EXPECT_EQ (band->isWebCheckDue(), c.webCheckDue) << c.imprint;
    }

    // The service does not know this band: the event fetch fails, and still counts as a check.
    band->setAttributeFromUInteger (Keys::imprintState, 10);
    juce::String pin;
    bool changed = true;
    // The exception is turned into a record, so the test can go on and look at the band after the
    // failed fetch.
    const auto thrown = catchThrown ([&] { drive ([&] { return band->checkWebForChangesProtoThread (pin, changed); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_FALSE (band->isWebCheckDue()) << "a check just made is not due again at once";
}

TEST_F (WristbandTest, PostSyncHandsTheBandIdentityToTheWebRequests)
{
    auto* band = plugInAs<Torvane> ("torvane-healthy");
    ASSERT_NE (band, nullptr);
    // Starts as true so that a routine that cleared it would be noticed.
    bool failure = true;
    // Done at the first call: the routine only hands over values the band already has, so no loop
    // has to drive it.
    EXPECT_EQ (band->accessTokenProtoThread (failure), routineDone);
    EXPECT_TRUE (failure) << "the flag is the caller's";
    auto& web = band->getWebManager();
    EXPECT_EQ (web.getRequestVariable ("din"), band->getAttributeAsString (Keys::din));
    EXPECT_EQ (web.getRequestVariable ("udi"), band->getAttributeAsString (Keys::udi));
    EXPECT_EQ (web.getRequestVariable ("access-token"), "sim-access-token-torvane-0001");
}

TEST_F (WristbandTest, SecondGenerationTakesPositiveTimeoutOptionsOnly)
{
    auto* options = Options::getInstance();
    // The options object is shared, so what is set here would reach later tests. The two values
    // are put back to 0 as soon as the band has read them.
    options->setIntOption ("tvse-reset-timeout", 9000, OptionSource::CommandLine);
    options->setIntOption ("tvse-bootblock-settle", -5, OptionSource::CommandLine);
    auto* band = plugInAs<Ostrel> ("torvanese-healthy");
    ASSERT_NE (band, nullptr);
    // Copies the positive options into attributes of the band. That is why 9000 can still be read
    // below after the option itself went back to 0, and why -5 leaves no attribute behind.
    band->configureTimeouts (*options);
    options->setIntOption ("tvse-reset-timeout", 0, OptionSource::CommandLine);
    options->setIntOption ("tvse-bootblock-settle", 0, OptionSource::CommandLine);

    EXPECT_EQ (band->getAttributeAsUInteger ("option-reset-timeout", 0), 9000u);
    EXPECT_TRUE (band->getAttributeValue ("option-reset-settle") == nullptr) << "a default of 0 writes nothing";
    EXPECT_TRUE (band->getAttributeValue ("option-bootblock-settle") == nullptr);
}

TEST_F (WristbandTest, GoalBelowTheDaysCountAndPendingChangesShapeTheReport)
{
    auto* band = plugInAs<Ostrel> ("torvanese-healthy");
    ASSERT_NE (band, nullptr);
    // The expected texts come from the same translation table as the report, so the test does not
    // depend on the wording. The number 4321 is the fourth value of the failure in the goal rows
    // and must appear in place of %d.
    const auto goalText = translate ("GoalTab::goal-less-than-current %d").replace ("%d", "4321");
    const auto tryAgain = translate ("ButtonText::TRY AGAIN");
    const auto unavailable = translate ("NetError::VornNet is currently unavailable");
    const auto returnedError = translate ("NetError::Error-returned-from-VornNet");
    const auto noConnection = translate ("MainWindow::no-internet-connection");
    const auto nameRefused = translate ("TorvaneCustomizeTab::band-name-refused");
    const auto goalRefused = translate ("GoalTab::goal-refused");
    const int setDeviceInfo = (int) TorvaneServiceId::setDeviceInfo;
    const struct
    {
        WebException failure;
        juce::uint32 pending;
        int mode;
        // With a name and a goal both pending, a general failure such as 503 leads to "GoalTab". A
        // refusal by one service leads to the tab of the change it refused, so setDeviceInfo leads
        // to "CustomizeTab" even while a goal is pending as well.
        juce::String text, tab;
        // In these rows it is 1 when no known change is pending and 0 when one is; those with 0
        // also end in the "try again" text. The bit 0x4 belongs to no known change and therefore
        // behaves like 0.
        int webFailure;
    } cases[] = {
        { { 200, Wristband::serviceCreateDailyGoal, Wristband::goalBelowCurrentErrorCode, 4321 }, 0, 3, goalText, "GoalTab", 1 },
        { { 200, Wristband::serviceUpdateDailyGoal, Wristband::goalBelowCurrentErrorCode, 4321 }, 0, 3, goalText, "GoalTab", 1 },
        { { 503, 4, 0, 0 }, 0, 2, unavailable, "", 1 },
        { { 503, 4, 0, 0 }, Wristband::bandNameChanged, 3, unavailable + " " + tryAgain, "CustomizeTab", 0 },
        { { 503, 4, 0, 0 }, Wristband::bandNameChanged | Wristband::futureGoalChanged, 3, unavailable + " " + tryAgain, "GoalTab", 0 },
        { { 200, Wristband::serviceCreateDailyGoal, Wristband::goalBelowCurrentErrorCode, 4321 }, Wristband::currentGoalChanged, 3,
          goalText + " " + tryAgain, "GoalTab", 0 },
        { { 503, 4, 0, 0 }, 0x4, 2, unavailable, "", 1 },   // not a change the report knows
        // The service refused a pending change: the report names it and goes to its tab.
        { { 500, setDeviceInfo, 0, 0 }, Wristband::bandNameChanged, 3, nameRefused + " " + tryAgain, "CustomizeTab", 0 },
        { { 400, setDeviceInfo, 0, 0 }, Wristband::bandNameChanged | Wristband::futureGoalChanged, 3, nameRefused + " " + tryAgain,
          "CustomizeTab", 0 },
        { { 500, Wristband::serviceCreateDailyGoal, 0, 0 }, Wristband::futureGoalChanged, 3, goalRefused + " " + tryAgain, "GoalTab", 0 },
        { { 500, Wristband::serviceUpdateDailyGoal, 0, 0 }, Wristband::currentGoalChanged | Wristband::bandNameChanged, 3,
          goalRefused + " " + tryAgain, "GoalTab", 0 },
        // Not a refusal of what is pending: no answer, another service, or nothing pending.
        { { 0, 0, 0, 0 }, Wristband::bandNameChanged, 3, noConnection + " " + tryAgain, "CustomizeTab", 0 },
        { { 500, setDeviceInfo, 0, 0 }, Wristband::futureGoalChanged, 3, returnedError + " " + tryAgain, "GoalTab", 0 },
        { { 500, setDeviceInfo, 0, 0 }, 0, 0, returnedError, "", 1 },
    };
    for (const auto& c : cases)
    {
        // The report returned here is the caller's to delete, which the unique_ptr does at the end
        // of each pass.
        std::unique_ptr<SitRep> report (band->makeSitRep (new WebException (c.failure), c.pending));
        ASSERT_NE (report, nullptr);
        EXPECT_EQ (report->realm, SitRep::realmWeb);
        EXPECT_EQ (report->mode, c.mode) << c.failure.serviceId << " " << c.pending;
        EXPECT_EQ (report->text, c.text);
        EXPECT_EQ (report->thirdText, c.tab);
        EXPECT_EQ (report->webFailure, c.webFailure);
    }

    // With nothing pending, the 503 rows above give an empty tab. "GoalTab" below can therefore
    // come only from this recorded mask, since the call itself passes none.
    band->setPendingChanges (Wristband::currentGoalChanged);
    std::unique_ptr<SitRep> report (band->makeSitRep (new WebException { 503, 4, 0, 0 }));
    EXPECT_EQ (report->thirdText, "GoalTab") << "the recorded changes count for the plain call";
}
} // namespace Linkora::Test

// The wristbands' factory restore and escape hatch, and the second band's goal-animation
// pack, on simulated bands.

#include "SimulatedDeviceTest.h"
#include "core/ResourceRegistry.h"
#include "models/Ostrel.h"
#include "models/OstrelGraphicsPack.h"
#include "models/Torvane.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
/** A pack file: its kind byte, a signature of that series and version, and some frames. */
juce::MemoryBlock makePack (int formatVersion, juce::uint16 series, juce::uint16 version, size_t size = 40)
{
    // The block starts zeroed, so the frames and the signature bytes not set below, such as the
    // language tag, are all zero.
    juce::MemoryBlock pack (size, true);
    // One kind byte and sixteen signature bytes make 17. A smaller pack has no room for a whole
    // signature and stays all zero.
    if (size >= 17)
    {
        auto* bytes = static_cast<juce::uint8*> (pack.getData());
        bytes[0] = 0xB1;
        bytes[1] = (juce::uint8) formatVersion;
        // Series and version are stored low byte first: series 3 becomes 03 00, and 0x0104 would
        // become 04 01.
        bytes[2] = (juce::uint8) (series & 0xff);
        bytes[3] = (juce::uint8) (series >> 8);
        bytes[4] = (juce::uint8) (version & 0xff);
        bytes[5] = (juce::uint8) (version >> 8);
    }
    return pack;
}

// Skips the kind byte, so index 0 of the result is the format version. The pack must hold at least
// length + 1 bytes, as nothing is checked here.
std::vector<juce::uint8> signatureOf (const juce::MemoryBlock& pack, size_t length = OstrelGraphicsPack::signatureSize)
{
    const auto* bytes = static_cast<const juce::uint8*> (pack.getData());
    return { bytes + 1, bytes + 1 + length };
}

// Reads the signature out of the pack built into the program, so the tests need no change when
// that pack gets a new version.
std::vector<juce::uint8> embeddedSignature()
{
    const void* data = nullptr;
    size_t size = 0;
    getResourceData ("goalanimations_tv_brick", data, size);
    juce::MemoryBlock pack (data, size);
    return signatureOf (pack);
}
} // namespace

// An unreadable signature counts differently on each side: on the band it is treated as no pack
// and gets replaced, in the pack to be sent it prevents the sending.
TEST (OstrelGraphicsPackDecision, ReplacesOnlyAnOlderPackOfTheSameSeriesOrNone)
{
    const auto band = makePack (1, 3, 5);
    auto wrongFormat = signatureOf (band);
    wrongFormat[0] = 2;
    // The band holds series 3, version 5. Version 9 of series 4 is refused although the number is
    // higher, since versions compare only within a series. The 24-byte pack has a whole signature
    // and a newer version, so only its size can refuse it.
    const struct
    {
        const char* name;
        juce::MemoryBlock pack;
        // An empty optional is passed on as a null pointer, the form in which shouldReplace learns
        // that the band has no signature.
        std::optional<std::vector<juce::uint8>> bandSignature;
        bool replace;
    } cases[] = {
        { "newer version", makePack (1, 3, 6), signatureOf (band), true },
        { "same version", makePack (1, 3, 5), signatureOf (band), false },
        { "older version", makePack (1, 3, 4), signatureOf (band), false },
        { "other series", makePack (1, 4, 9), signatureOf (band), false },
        { "band has none", makePack (1, 3, 1), std::nullopt, true },
        { "band's format unknown", makePack (1, 3, 1), wrongFormat, true },
        { "band's signature short", makePack (1, 3, 1), signatureOf (band, 15), true },
        { "pack too small", makePack (1, 3, 6, 24), signatureOf (band), false },
        { "pack's own signature invalid", makePack (2, 3, 6), signatureOf (band), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OstrelGraphicsPack::shouldReplace (c.pack, c.bandSignature ? &*c.bandSignature : nullptr), c.replace) << c.name;
}

// The tag takes the last four of the sixteen bytes, two for the language and two for the region.
// All zero reads as "all", and the letters enGB read as "en_GB".
TEST (OstrelGraphicsPackDecision, ReadsTheLanguageTag)
{
    std::vector<juce::uint8> bytes (16, 0);
    bytes[0] = 1;
    EXPECT_EQ (OstrelGraphicsPack::Signature::parse (bytes.data(), bytes.size())->language, "all");
    bytes[12] = 'e', bytes[13] = 'n', bytes[14] = 'G', bytes[15] = 'B';
    EXPECT_EQ (OstrelGraphicsPack::Signature::parse (bytes.data(), bytes.size())->language, "en_GB");
}

//==============================================================================
class WristbandRestoreTest : public SimulatedDeviceTest
{
protected:
    // Gives null when the band plugged in is of another model, hence the assertion after each
    // call. Commands come before attributes here, the reverse of plugIn.
    template <class Model>
    Model* plugInAs (const char* scenario, const Json::Value& commands = {}, const Json::Value& attributes = {})
    {
        return dynamic_cast<Model*> (plugIn (scenario, attributes, commands));
    }

    /** Runs the routine to its end while the message loop runs. */
    Thrown runToEnd (const std::function<int()>& routine)
    {
        // Each poll resumes the routine once until it answers that it is done. Running out of time
        // is reported as a test failure and not as a thrown error, so callers that check only the
        // returned kind still fail.
        return catchThrown ([&] {
            if (! waitUntil ([&] { return routine() == routineDone; }, waitMs, 5, true))
                ADD_FAILURE() << "the routine did not end";
        });
    }

    // Read from the band's attribute at each call, so calls before and after an upload show
    // whether the band's pack has changed.
    static std::vector<juce::uint8> signature (Device& band)
    {
        std::vector<juce::uint8> bytes;
        getBinaryAttribute (band, "device.graphics.pack.signature", bytes);
        return bytes;
    }

    // Before the window has been given any state, this answers ExpectingDevice, so a check for a
    // later state fails cleanly instead of reading an empty list.
    MainWindowState lastState() const { return ui.states.empty() ? MainWindowState::ExpectingDevice : ui.states.back(); }
};

TEST_F (WristbandRestoreTest, ANewerPackIsSentOnceAndNotAgain)
{
    auto* model = plugInAs<Ostrel> ("torvanese-old-pack");
    ASSERT_NE (model, nullptr);
    // The band must start with another pack, or the equality after the update would prove nothing.
    ASSERT_NE (signature (*model), embeddedSignature());

    bool enabled = true;
    ASSERT_EQ (runToEnd ([&] { return model->updateDownloadableContentProtoThread (enabled); }).kind, Thrown::nothing);
    EXPECT_TRUE (enabled);
    EXPECT_FALSE (model->getGraphicsPack().lastUploadFailed());
    EXPECT_EQ (signature (*model), embeddedSignature()) << "the band holds the program's pack";
    EXPECT_TRUE (contains (ui.states, MainWindowState::UpdatingContent));
    EXPECT_EQ (lastState(), MainWindowState::ContentUpdated);

    // The size serves as a marker: sending the pack would write its real size here. The fallback
    // of 99 in the check below keeps a missing attribute from passing as the untouched 0.
    model->setAttributeFromUInteger ("device.graphics.pack.size", 0);
    // Drops the states of the first run, so that an empty list afterwards speaks for the second
    // run alone.
    ui.states.clear();
    ASSERT_EQ (runToEnd ([&] { return model->updateDownloadableContentProtoThread (enabled); }).kind, Thrown::nothing);
    EXPECT_EQ (model->getAttributeAsUInteger ("device.graphics.pack.size", 99), 0u) << "the pack was sent again";
    EXPECT_TRUE (ui.states.empty());
}

TEST_F (WristbandRestoreTest, ARefusedPackIsAFailureNeverShownAsUpdated)
{
    auto* model = plugInAs<Ostrel> ("torvanese-old-pack", json (R"({"graphics-pack": {"result": 4, "error.reason": "flash full"}})"));
    ASSERT_NE (model, nullptr);
    const auto before = signature (*model);

    bool enabled = true;
    // A refused pack does not make the routine throw. It ends normally, and the failure shows only
    // in lastUploadFailed and in the window's state.
    ASSERT_EQ (runToEnd ([&] { return model->updateDownloadableContentProtoThread (enabled); }).kind, Thrown::nothing);
    EXPECT_TRUE (model->getGraphicsPack().lastUploadFailed());
    EXPECT_FALSE (contains (ui.states, MainWindowState::ContentUpdated));
    EXPECT_EQ (lastState(), MainWindowState::DeviceError);
    EXPECT_EQ (signature (*model), before);
}

TEST_F (WristbandRestoreTest, TheDisablingOptionReadsNothingAndClearsTheFlag)
{
    auto* model = plugInAs<Ostrel> ("torvanese-old-pack");
    ASSERT_NE (model, nullptr);
    Options::getInstance()->setBoolOption ("disable-brick-update", true, OptionSource::CommandLine);
    bool enabled = true;
    const auto thrown = runToEnd ([&] { return model->updateDownloadableContentProtoThread (enabled); });
    // Put back before the first assertion, which could leave the test and let the option carry
    // over into later ones.
    Options::getInstance()->setBoolOption ("disable-brick-update", false, OptionSource::CommandLine);
    ASSERT_EQ (thrown.kind, Thrown::nothing);
    EXPECT_FALSE (enabled);
    EXPECT_NE (signature (*model), embeddedSignature());
    // This line is logged when the two packs are compared, so its absence shows that the routine
    // stopped before that step.
    EXPECT_FALSE (logSinceStart().contains ("verifying that new brick should replace old"));
}

//==============================================================================
TEST_F (WristbandRestoreTest, FirstBandIsRestoredAndLeftReadyForImprinting)
{
    // Automatic clock setting starts switched off, so finding it on afterwards shows that the
    // restore changed it. The imprint state of 100 does the same for the later 0.
    auto* model = plugInAs<Torvane> ("torvane-healthy", {}, json (R"({"device.clock.autoset": false})"));
    ASSERT_NE (model, nullptr);
    ASSERT_EQ (model->getImprintState(), 100u);

    bool done = false;
    ASSERT_EQ (runToEnd ([&] { return model->restoreDefaults (done); }).kind, Thrown::nothing);
    EXPECT_TRUE (done);
    EXPECT_EQ (model->getImprintState(), 0u) << "the band took its factory settings";
    EXPECT_TRUE (model->isClockSetAutomatically());
    EXPECT_TRUE (model->getAttributeAsBoolean ("device.flags.timeset", false)) << "the clock was set from the host";
    EXPECT_EQ (lastState(), MainWindowState::ImprintingReady);
    ASSERT_FALSE (ui.progress.empty());
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);
    // Neighbouring values are compared in pairs, so the progress may stand still but not fall
    // back, also where one step of the restore hands over to the next.
    for (size_t i = 1; i < ui.progress.size(); ++i)
        EXPECT_GE (ui.progress[i], ui.progress[i - 1]) << "at " << i;
}

TEST_F (WristbandRestoreTest, EscapeHatchRestoresTheSecondBandAndGivesItThePackAgain)
{
    auto* model = plugInAs<Ostrel> ("torvanese-old-pack");
    ASSERT_NE (model, nullptr);

    // Both flags start false and are set by the routine: one for the restore, the other for the
    // work that follows it.
    bool restored = false, followUp = false;
    ASSERT_EQ (runToEnd ([&] { return model->escapeHatchProtoThread (restored, followUp); }).kind, Thrown::nothing);
    EXPECT_TRUE (restored);
    EXPECT_TRUE (followUp);
    EXPECT_EQ (model->getImprintState(), 0u);
    EXPECT_EQ (signature (*model), embeddedSignature());
    EXPECT_TRUE (contains (ui.states, MainWindowState::ImprintingReady));
    // The order matters: the band is announced as ready for imprinting first, and the pack is sent
    // after that, so the content state is the last one.
    EXPECT_EQ (lastState(), MainWindowState::ContentUpdated);
}

TEST_F (WristbandRestoreTest, FakeResetSkipsTheBandsResetButStillSendsThePack)
{
    auto* model = plugInAs<Ostrel> ("torvanese-old-pack");
    ASSERT_NE (model, nullptr);
    // With this option the routine goes through its usual states and the upload but leaves out the
    // restore command, so the imprint state keeps its 100.
    Options::getInstance()->setBoolOption ("tvse-fake-reset", true, OptionSource::CommandLine);
    bool done = false;
    const auto thrown = runToEnd ([&] { return model->restoreDefaults (done); });
    Options::getInstance()->setBoolOption ("tvse-fake-reset", false, OptionSource::CommandLine);
    ASSERT_EQ (thrown.kind, Thrown::nothing);
    EXPECT_TRUE (done);
    EXPECT_EQ (model->getImprintState(), 100u) << "no restore command was sent";
    EXPECT_TRUE (contains (ui.states, MainWindowState::ImprintingReady));
    EXPECT_EQ (signature (*model), embeddedSignature());
}

/** A restore that goes wrong: never reported as done. */
struct FailedRestore
{
    const char* name;
    const char* scenario;
    // Null leaves the scenario's own answers as they are; otherwise this is JSON that overrides
    // single commands.
    const char* commands;
    bool secondGeneration;
};

class WristbandFailedRestoreTest : public WristbandRestoreTest, public ::testing::WithParamInterface<FailedRestore>
{
};

TEST_P (WristbandFailedRestoreTest, EscapeHatchReportsTheFailure)
{
    const auto& c = GetParam();
    // Cast to the common base, since the cases cover both bands and the escape hatch is called the
    // same way on each.
    auto* model = dynamic_cast<Wristband*> (plugIn (c.scenario, {}, c.commands != nullptr ? json (c.commands) : Json::Value()));
    ASSERT_NE (model, nullptr);

    // Both start true, so the false values checked below must have been written by the routine.
    bool restored = true, followUp = true;
    ASSERT_EQ (runToEnd ([&] { return model->escapeHatchProtoThread (restored, followUp); }).kind, Thrown::nothing);
    EXPECT_FALSE (restored);
    EXPECT_FALSE (followUp);
    EXPECT_EQ (lastState(), MainWindowState::DeviceError);
    EXPECT_TRUE (logSinceStart().contains ("escapeHatchProtoThread: factory restore failed."));
}

// In the last case the restore itself is not made to fail, only the pack is refused, and the
// escape hatch as a whole still counts as failed.
INSTANTIATE_TEST_SUITE_P (
    Failures, WristbandFailedRestoreTest,
    ::testing::Values (FailedRestore { "secondBandRefusesTheRestore", "torvanese-restore-fails", nullptr, true },
                       FailedRestore { "firstBandRefusesTheRestore", "torvane-healthy",
                                       R"({"restoreDefaults": {"action": "none", "result": 9}})", false },
                       FailedRestore { "secondBandRefusesItsPack", "torvanese-old-pack", R"({"graphics-pack": {"result": 4}})", true }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST_F (WristbandRestoreTest, UnpluggingDuringTheResetFailsTheEscapeHatchOnce)
{
    // Ten steps of 300 ms keep the restore running for about three seconds, long enough to pull
    // the band out in the middle of it.
    auto* model = plugInAs<Torvane> (
        "torvane-healthy", json (R"({"restoreDefaults": {"action": "restoreDefaults", "async": true, "progressSteps": 10, "progressStepMs": 300}})"));
    ASSERT_NE (model, nullptr);
    // Holds a reference to the band, because the routine is still called on it after the
    // unplugging has made the program let go of it.
    VornObjectPtr<Device> keep (model);
    bool restored = true, followUp = true;
    const auto thrown = catchThrown ([&] {
        // Resumes the routine until its restore command is really running; unplugging earlier
        // would test another path.
        waitUntil ([&] {
            model->escapeHatchProtoThread (restored, followUp);
            return model->getCommandName() == "restoreDefaults" && model->getCommandState() == Device::stateRunning;
        }, waitMs, 5, true);
        unplug (pluggedIn[0]);
        // The routine has to be resumed after the unplugging as well, since it notices the loss
        // and sets its two results only when it is called.
        waitUntil ([&] { return model->escapeHatchProtoThread (restored, followUp) == routineDone; }, waitMs, 5, true);
    });
    ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_FALSE (restored);
    EXPECT_FALSE (followUp);
    EXPECT_FALSE (contains (ui.states, MainWindowState::ImprintingReady));
    EXPECT_FALSE (contains (ui.states, MainWindowState::DeviceError)) << "the window is left as it was";
    const auto log = logSinceStart();
    const auto line = juce::String ("escapeHatchProtoThread: factory restore failed. Device unplugged.");
    EXPECT_TRUE (log.contains (line));
    // First and last position are equal when the line occurs once, but also when it is absent and
    // both are -1, so the check before this one is needed too.
    EXPECT_EQ (log.indexOf (line), log.lastIndexOf (line)) << "logged once";
}
} // namespace Linkora::Test

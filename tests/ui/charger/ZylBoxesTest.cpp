// The charger's boxes against a fake charger: the reset question and the sensor-firmware
// offer follow the pucks, the information box closes when its own puck goes, the version box
// shows a row per ready puck, and the welcome box's layout.

#include "ChargerTestSupport.h"
#include "ProgramLog.h"
#include "TestSupport.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "ui/screens/boxes/AlertFactory.h"
#include "ui/screens/boxes/UpdateAlertBox.h"
#include "ui/screens/charger/ZylAlertBox.h"
#include "ui/screens/charger/ZylSensorInfoBox.h"
#include "ui/screens/charger/ZylUpdateAlertBox.h"
#include "ui/screens/charger/ZylVersionBox.h"
#include "ui/screens/charger/ZylWelcomeBox.h"

namespace Linkora::Test
{
namespace
{
// Checks that the charger's dialog boxes follow the pucks while they are open. Most tests set the
// bays, build a box, change the bays and call the box's poller by hand, then compare texts,
// buttons, rows or modal state. The charger is attached in SetUp because several boxes are built
// from the manager's current device. What counts as a puck differs: the reset question and the
// version box want it ready, the firmware offer only docked.
class ZylBoxesTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openProgramLog (dataHome));
        devices = std::make_unique<FakeChargerAttachment>();
        devices->attach (charger);
    }

    void TearDown() override
    {
        // The attachment goes while the log is still open and the options still exist.
        devices.reset();
        closeLog();
        Options::deleteInstance();
    }

    VornObjectPtr<FakePluginDevice> charger = FakeChargerAttachment::makeCharger();
    std::unique_ptr<FakeChargerAttachment> devices;
};
} // namespace

TEST_F (ZylBoxesTest, TheResetQuestionSpeaksOfBothSensorsOnlyWhileBothAreReady)
{
    setBays (*charger, readyPuck(), readyPuck());
    // The call returns without waiting for an answer, and the test owns the box from here on.
    std::unique_ptr<VornAlertBox> box (showDeviceAlert ((int) AlertKind::ResetSensors, devices->manager->getCurrentDevice().get()));
    auto* reset = dynamic_cast<ZylAlertBox*> (box.get());
    ASSERT_NE (reset, nullptr) << "the charger's reset question is its own box";
    const auto both = translate ("AlertBox::ResetSensors"), one = translate ("AlertBox::ResetSensor");
    EXPECT_EQ (box->getText(), both);

    const struct
    {
        Bay bay0, bay1;
        // A reference, so `both` and `one` have to outlive the table; they are locals of the whole
        // test.
        const juce::String& text;
    } steps[] = {
        { readyPuck(), emptyBay(), one },       // one pulled
        { emptyBay(), emptyBay(), one },        // the second pulled too
        { readyPuck(), readyPuck(), both },     // both back
        { dockedPuck(), readyPuck(), one },     // docked but not ready counts as gone
    };
    // The steps share one box and build on each other, which also proves that the text can change
    // back from one sensor to both.
    for (const auto& step : steps)
    {
        setBays (*charger, step.bay0, step.bay1);
        reset->getPoller().timerCallback();
        EXPECT_EQ (box->getText(), step.text);
    }
    // The poller has to go on after the pucks were pulled, or their return would go unnoticed.
    EXPECT_TRUE (reset->getPoller().isTimerRunning());
}

TEST_F (ZylBoxesTest, TheResetQuestionStartsWithTheSingleTextWhenOnePuckIsReady)
{
    // The ready puck is in bay 1, so a box that looked at the first bay alone would not be enough
    // to pass.
    setBays (*charger, emptyBay(), readyPuck());
    std::unique_ptr<VornAlertBox> box (showDeviceAlert ((int) AlertKind::ResetSensors, devices->manager->getCurrentDevice().get()));
    EXPECT_EQ (box->getText(), translate ("AlertBox::ResetSensor"));
}

TEST_F (ZylBoxesTest, SensorFirmwareCanBeInstalledOnlyWithBothPucksDocked)
{
    // Two kinds, each with and without notes, make four rounds, each with a box of its own.
    for (const int kind : { UpdateBoxKind::optionalSensorFirmware, UpdateBoxKind::requiredSensorFirmware })
        for (const char* notes : { "", "What is new\n* steadier strides" })
        {
            SCOPED_TRACE (juce::String (kind) + " " + notes);
            setBays (*charger, dockedPuck(), emptyBay());
            std::unique_ptr<UpdateAlertBox> box (showUpdateAlert (kind, devices->manager->getCurrentDevice().get(), notes));
            auto* offer = dynamic_cast<ZylUpdateAlertBox*> (box.get());
            ASSERT_NE (offer, nullptr);
            auto* update = box->getRightButton();
            ASSERT_NE (update, nullptr);
            EXPECT_FALSE (update->isEnabled());
            EXPECT_EQ (box->getText(), translate ("AlertBox::install-1-Sensor-firmware-upgrade?"));
            // Height with one puck docked, kept to compare with the height after the question
            // changes.
            const int fewerHeight = box->getHeight();

            setBays (*charger, dockedPuck(), dockedPuck());
            offer->getPoller().timerCallback();
            EXPECT_TRUE (update->isEnabled());
            EXPECT_NE (box->getText(), translate ("AlertBox::install-1-Sensor-firmware-upgrade?"));
            // Only a box that shows notes has a text box, so the room for them is checked in those
            // rounds alone.
            if (box->getTextBox() != nullptr)
            {
                EXPECT_GT (box->getHeight(), box->getTextBox()->getBottom()) << "the notes keep their room above the question";
                // The other question may wrap differently, so the height may move by up to 40
                // pixels either way.
                EXPECT_NEAR (box->getHeight(), fewerHeight, 40);
            }

            // Enabling is not final: one puck pulled disables the button again, even though the
            // remaining one is ready.
            setBays (*charger, emptyBay(), readyPuck());
            offer->getPoller().timerCallback();
            EXPECT_FALSE (update->isEnabled());
        }
}

TEST_F (ZylBoxesTest, TheInformationBoxClosesWhenItsOwnPuckGoesNotTheOther)
{
    // The box belongs to bay 1. With `leaving` 0 the other puck goes and the box stays modal; with
    // 1 its own puck goes and the box closes.
    for (const int leaving : { 0, 1 })
    {
        SCOPED_TRACE (leaving);
        setBays (*charger, readyPuck(), readyPuck());
        ZylSensorInfoBox box (nullptr, 1, "S3.05", "ZP-BAY-1");
        EXPECT_TRUE (box.getFirmwareLabel().getText().contains ("S3.05"));
        EXPECT_TRUE (box.getSerialLabel().getText().contains ("ZP-BAY-1"));
        EXPECT_EQ (box.getPuck().getDisplayState(), ZylSensor::identify);
        EXPECT_GE (box.getHeight() - box.getSerialLabel().getBottom(), 63);
        // Returns at once instead of running a loop, so the modal state can be read back after the
        // poller's tick.
        box.enterModalState (false);
        setBays (*charger, leaving == 0 ? emptyBay() : readyPuck(), leaving == 1 ? emptyBay() : readyPuck());
        box.getPoller().timerCallback();
        EXPECT_EQ (box.isCurrentlyModal (false), leaving == 0);
        // Ends the round in which the box stayed open; where it has closed already this does
        // nothing.
        box.exitModalState (0);
    }
}

TEST_F (ZylBoxesTest, AltF4ClosesTheInformationBoxAndAnyF4IsSwallowed)
{
    setBays (*charger, readyPuck(), emptyBay());
    ZylSensorInfoBox box (nullptr, 0, "S3.04", "ZP-BAY-0");
    box.enterModalState (false);
    // The closing combination comes last, since the rows before it need the box to be still modal.
    // Ctrl+Alt+F4 must not close it, so Alt has to be the only modifier.
    const struct
    {
        juce::ModifierKeys modifiers;
        bool closes;
    } cases[] = { { {}, false }, { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, false },
                  { juce::ModifierKeys::altModifier, true } };
    for (const auto& c : cases)
    {
        // True means the key was used up here and goes no further, whether or not the box closes.
        EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::F4Key, c.modifiers, 0), &box));
        EXPECT_EQ (box.isCurrentlyModal (false), ! c.closes);
    }
    EXPECT_FALSE (box.keyPressed (juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::altModifier, 0), &box));
}

TEST_F (ZylBoxesTest, TheVersionBoxShowsARowPerReadyPuckAndFollowsThem)
{
    setBays (*charger, readyPuck(), emptyBay());
    ZylVersionBox box (nullptr, devices->manager->getCurrentDevice().get());
    box.buildContents();
    ASSERT_NE (box.getPairButton(), nullptr);
    auto* lower = box.getSensorRow (0);
    auto* upper = box.getSensorRow (1);
    // Both rows exist although one puck is ready; the other row is only hidden. That keeps both
    // pointers usable when the pucks change places below.
    ASSERT_NE (lower, nullptr);
    ASSERT_NE (upper, nullptr);
    EXPECT_LT (upper->getY(), lower->getY());
    EXPECT_TRUE (lower->isVisible());
    EXPECT_FALSE (upper->isVisible());
    EXPECT_TRUE (lower->getFirmwareField().getText().contains ("S3.04")) << lower->getFirmwareField().getText();
    EXPECT_TRUE (lower->getSerialField().getText().contains ("ZP-BAY-0"));
    EXPECT_EQ (box.getPairButton()->getY(), box.getRightButton()->getY());
    // PAIR mirrors the right button: its left margin equals that button's right margin. In a box
    // 400 wide with the button ending at 380, PAIR starts at 20.
    EXPECT_EQ (box.getPairButton()->getX(), box.getWidth() - box.getRightButton()->getRight());

    setBays (*charger, emptyBay(), readyPuck());
    box.getPoller().timerCallback();
    EXPECT_FALSE (lower->isVisible());
    EXPECT_TRUE (upper->isVisible());
    EXPECT_TRUE (upper->getFirmwareField().getText().contains ("S3.05"));
    EXPECT_FALSE (upper->getFirmwareField().getText().endsWithChar ('\n'));
}

TEST_F (ZylBoxesTest, WithoutAReadyPuckTheVersionBoxIsThePlainOne)
{
    // A docked puck that is not ready does not count, so there is neither a PAIR button nor a
    // sensor row, and the poller stays off.
    setBays (*charger, dockedPuck(), emptyBay());
    ZylVersionBox box (nullptr, devices->manager->getCurrentDevice().get());
    box.buildContents();
    EXPECT_EQ (box.getPairButton(), nullptr);
    EXPECT_EQ (box.getSensorRow (0), nullptr);
    EXPECT_FALSE (box.getPoller().isTimerRunning());
    EXPECT_TRUE (box.getFirmwareLine().isEmpty());
    EXPECT_TRUE (box.getSerialLine().isEmpty());
}

TEST_F (ZylBoxesTest, TheWelcomeBoxCentresItsButtonUnderItsTexts)
{
    ZylWelcomeBox box (nullptr);
    EXPECT_EQ (box.getHeader().getText(), translate ("ZylpodImprint-charging::heading"));
    EXPECT_EQ (box.getHeader().getBottom(), 80);
    // The body text starts 110 above the lower edge and the button ends 37 above it, which leaves
    // 73 for the text and the button together.
    EXPECT_EQ (box.getBody().getY(), box.getHeight() - 110);
    auto* ok = box.getRightButton();
    ASSERT_NE (ok, nullptr);
    // Integer division rounds an odd remainder down: a box 401 wide with a button of 100 puts it
    // at 150.
    EXPECT_EQ (ok->getX(), (box.getWidth() - ok->getWidth()) / 2);
    EXPECT_EQ (ok->getBottom(), box.getHeight() - 37);
}
} // namespace Linkora::Test

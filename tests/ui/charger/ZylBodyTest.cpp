// The charger's body against a fake charger: what each bay shows for its puck, the charge
// state the window is told, and a click on a puck, which opens that puck's information box
// and makes only that puck blink.

#include "ChargerTestSupport.h"
#include "ProgramLog.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"
#include "devices/AttributeKeys.h"
#include "models/Zyl.h"
#include "ui/screens/charger/LedAnimation.h"
#include "ui/screens/charger/ZylBody.h"
#include "ui/screens/charger/ZylSensorInfoBox.h"

namespace Linkora::Test
{
namespace
{
// Runs the charger's body against a fake charger with no real timer or modal loop. A test sets the
// bays, and pucks() then calls the poller's callback by hand, so each change is read before the
// next line checks it. What the body reports is recorded through two callbacks installed in SetUp:
// charge states go to `told`, and information boxes to `opened`. Tests that want live bays attach
// the charger and call enter() before the first pucks().
class ZylBodyTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp before the members below are made; TearDown still
        // runs, and resetting null pointers does no harm.
        ASSERT_TRUE (openProgramLog (dataHome));
        devices = std::make_unique<FakeChargerAttachment>();
        body = std::make_unique<ZylBody> (nullptr);
        body->showChargeState = [this] (int status) { told.push_back (status); };
        // Takes the place of the modal loop: it notes the box's labels and returns at once. The
        // identify attributes must be sampled in here, because by the time buttonClicked returns
        // the body has overwritten them with "identify_stop".
        body->runBox = [this] (Modal& box) {
            auto* info = dynamic_cast<ZylSensorInfoBox*> (&box);
            opened.add (info != nullptr ? info->getFirmwareLabel().getText() + " / " + info->getSerialLabel().getText() : "?");
            identifyWhileOpen = { identify (0), identify (1) };
            return 2;
        };
    }

    void TearDown() override
    {
        // Released here by hand, as member destruction would come only after the log is closed and
        // the options are deleted.
        body.reset();
        devices.reset();
        closeLog();
        Options::deleteInstance();
    }

    /** The charger's bays change; the body's poller reads them at its next tick. */
    void pucks (Bay bay0, Bay bay1)
    {
        setBays (*charger, bay0, bay1);
        body->getPoller().timerCallback();
    }

    juce::String identify (int bay) const
    {
        // The two fallbacks keep a charger without the attribute ("-") apart from no attached
        // device at all.
        const auto device = devices->manager->getCurrentDevice();
        return device != nullptr ? device->getAttributeAsString (Zyl::puckKey (bay, "identify").toRawUTF8(), "-") : "no device";
    }

    VornObjectPtr<FakePluginDevice> charger = FakeChargerAttachment::makeCharger();
    std::unique_ptr<FakeChargerAttachment> devices;
    std::unique_ptr<ZylBody> body;
    std::vector<int> told;
    juce::StringArray opened;
    std::vector<juce::String> identifyWhileOpen;
};
} // namespace

TEST_F (ZylBodyTest, BaysAreLaidOutWithTheSecondAboveTheFirstAndTheirPucksInside)
{
    EXPECT_EQ (body->getName(), "zyl");
    EXPECT_EQ (body->getBounds(), juce::Rectangle<int> (0, 0, 721, 329));
    EXPECT_LT (body->getBay (1).getY(), body->getBay (0).getY());
    for (int bay : { 0, 1 })
    {
        auto& b = body->getBay (bay);
        EXPECT_TRUE (b.getLocalBounds().contains (b.getPuck().getBounds())) << "a puck outside its bay would be cut away";
        EXPECT_TRUE (body->getLocalBounds().contains (b.getBounds()));
        // No charger is attached in this test, so both bays must start with the insert text and a
        // hidden puck.
        EXPECT_FALSE (b.getPuck().isVisible());
        EXPECT_TRUE (b.getInsertLabel().isVisible());
    }
}

TEST_F (ZylBodyTest, EachBayShowsItsPucksChargeAndTheWindowHearsOfChangesOnly)
{
    devices->attach (charger);
    // The bays are filled before enter(), which takes the first reading itself: `told` has its
    // entry without any poller tick.
    setBays (*charger, readyPuck (100), readyPuck (99));
    body->enter();
    EXPECT_EQ (told, std::vector<int> ({ ZylBody::charging })) << "99 % is still charging";
    for (int bay : { 0, 1 })
    {
        auto& b = body->getBay (bay);
        EXPECT_TRUE (b.isPresent());
        EXPECT_TRUE (b.getPuck().isVisible());
        EXPECT_TRUE (b.getPercentLabel().isVisible());
        EXPECT_FALSE (b.getInsertLabel().isVisible());
    }
    EXPECT_EQ (body->getBay (0).getBatteryImageIndex(), 4);
    EXPECT_EQ (body->getBay (1).getBatteryImageIndex(), 3);

    pucks (readyPuck (100), readyPuck (99));
    EXPECT_EQ (told.size(), 1u) << "the same state is not told again";

    pucks (readyPuck (100), readyPuck (100));
    pucks (emptyBay(), emptyBay());
    // One puck below 100 keeps the state at charging, both at 100 make it charged, and two empty
    // bays make it noPuck.
    EXPECT_EQ (told, std::vector<int> ({ ZylBody::charging, ZylBody::charged, ZylBody::noPuck }));

    // Pulling a puck brings the text back; putting it in again shows its level's pulse.
    auto& upper = body->getBay (1);
    EXPECT_FALSE (upper.isPresent());
    EXPECT_FALSE (upper.getPuck().isVisible());
    EXPECT_TRUE (upper.getInsertLabel().isVisible());
    EXPECT_EQ (upper.getPuck().getLed().getInner().getAnimation(), nullptr);
    // 42 lies in the 20 to 59 band, hence the yellow pulse.
    pucks (emptyBay(), readyPuck (42));
    EXPECT_EQ (upper.getPuck().getLed().getInner().getAnimation(), LedAnimation::get (LedAnimation::yellowPulse));
    EXPECT_EQ (upper.getPercentLabel().getText(), "42%");
}

TEST_F (ZylBodyTest, BatteryPicturesSwitchAtTheirThresholdsAndTheLabelShowsTheRawValue)
{
    devices->attach (charger);
    body->enter();
    // The rows sit on both sides of each limit. The picture changes at 20, 60, 80 and 100 but the
    // LED only at 20, 60 and 100, so 79 and 80 differ in picture and share the green pulse.
    const struct
    {
        unsigned int percent;
        int image;
        const char* label;
        int ledKey;
    } cases[] = {
        { 19, 0, "19%", LedAnimation::redPulse },   { 20, 1, "20%", LedAnimation::yellowPulse }, { 59, 1, "59%", LedAnimation::yellowPulse },
        { 60, 2, "60%", LedAnimation::greenPulse }, { 79, 2, "79%", LedAnimation::greenPulse },  { 80, 3, "80%", LedAnimation::greenPulse },
        { 99, 3, "99%", LedAnimation::greenPulse }, { 100, 4, "100%", LedAnimation::steadyGreen }, { 130, 4, "130%", LedAnimation::steadyGreen },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        pucks (readyPuck (c.percent), emptyBay());
        auto& bay = body->getBay (0);
        EXPECT_EQ (bay.getBatteryImageIndex(), c.image);
        EXPECT_EQ (bay.getPercentLabel().getText(), c.label);
        // The puck stores at most 100 while the label keeps the charger's number: 130 gives a
        // level of 100 under the text "130%".
        EXPECT_EQ (bay.getPuck().getBatteryLevel(), juce::jmin (100, (int) c.percent));
        EXPECT_EQ (bay.getPuck().getLed().getInner().getAnimation(), LedAnimation::get (c.ledKey));
    }
}

TEST_F (ZylBodyTest, AClickOnAPuckOpensItsBoxAndOnlyThatPuckBlinks)
{
    devices->attach (charger);
    setBays (*charger, readyPuck (80), readyPuck (90));
    body->enter();
    ASSERT_TRUE (body->getPoller().isTimerRunning());

    // The puck is passed as the clicked button, and the body works out the bay from it. The call
    // is synchronous, so `opened` is filled when it returns.
    body->buttonClicked (&body->getBay (1).getPuck());
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].contains ("S3.05")) << opened[0];
    EXPECT_TRUE (opened[0].contains ("ZP-BAY-1")) << opened[0];
    // Bay 0 comes first: the other puck is told to stay dark while the clicked one blinks.
    EXPECT_EQ (identifyWhileOpen, std::vector<juce::String> ({ "identify_off", "identify" }));
    // Closed again: both pucks stop, and the body polls again.
    EXPECT_EQ (identify (0), "identify_stop");
    EXPECT_EQ (identify (1), "identify_stop");
    EXPECT_TRUE (body->getPoller().isTimerRunning());
}

TEST_F (ZylBodyTest, AClickDoesNothingWhileAnotherDeviceIsAttached)
{
    auto band = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    devices->attach (band);
    // The handler is called directly, so the puck being hidden does not matter; what must stop the
    // box is that the attached device is no charger.
    body->buttonClicked (&body->getBay (0).getPuck());
    EXPECT_TRUE (opened.isEmpty());
}
} // namespace Linkora::Test

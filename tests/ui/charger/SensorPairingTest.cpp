// Pairing the charger's pucks from its version box against the local member web service:
// a whole pairing that the member confirms, a pairing that times out with the one that
// starts after it, and a charger unplugged while it pairs.

#include "ChargerTestSupport.h"
#include "MemberServiceFixture.h"
#include "StateRecordingUserInterface.h"
#include "WebTestSupport.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/charger/SensorPairing.h"
#include "ui/screens/charger/ZylVersionBox.h"
#include "web/WebManagerSupport.h"

namespace Linkora::Test
{
namespace
{
class SensorPairingTest : public MemberServiceTest
{
protected:
    void SetUp() override
    {
        MemberServiceTest::SetUp();
        devices = std::make_unique<FakeChargerAttachment>();
        setBays (*charger, readyPuck(), readyPuck());
        devices->attach (charger);
        setBrowserLauncher ([this] (const juce::String& url) {
            launched.add (url);
            return browserStarts;
        });
        setUserInterface (&ui);
    }

    void TearDown() override
    {
        setBrowserLauncher ({});
        setUserInterface (nullptr);
        devices.reset();
        MemberServiceTest::TearDown();
    }

    std::unique_ptr<ZylVersionBox> makeBox()
    {
        auto box = std::make_unique<ZylVersionBox> (nullptr, devices->manager->getCurrentDevice().get());
        box->buildContents();
        box->setPairingClock ([this] { return now; });
        return box;
    }

    /** Ticks the box's pairing, the clock going on by the tick's period each time, until
        `condition` holds. */
    bool tickUntil (ZylVersionBox& box, const std::function<bool()>& condition)
    {
        return waitUntil (
            [&] {
                if (condition())
                    return true;
                now += ZylVersionBox::pairingPollPeriodMs;
                box.timerCallback();
                return condition();
            },
            20000, 5, true);
    }

    juce::String deviceText (const char* key) const
    {
        const auto device = devices->manager->getCurrentDevice();
        return device != nullptr ? device->getAttributeAsString (key, "(none)") : "(no device)";
    }

    juce::uint32 now = 5000;
    juce::StringArray launched;
    bool browserStarts = true;
    StateRecordingUserInterface ui;
    VornObjectPtr<FakePluginDevice> charger = FakeChargerAttachment::makeCharger();
    std::unique_ptr<FakeChargerAttachment> devices;
};
} // namespace

TEST_F (SensorPairingTest, AConfirmedPinEndsWithTheHashOnTheChargerAndThePucksPaired)
{
    auto box = makeBox();
    box->buttonClicked (box->getPairButton());
    ASSERT_TRUE (box->isPairing());
    EXPECT_FALSE (box->getPairButton()->isEnabled());

    // The member's page opens with a one-time token for the PIN.
    ASSERT_TRUE (tickUntil (*box, [&] { return ! launched.isEmpty() || ! box->isPairing(); }));
    ASSERT_TRUE (box->isPairing()) << "the pairing ended before the browser opened: internet error " << box->hasInternetError();
    const auto pin = box->getPairing()->getPin();
    ASSERT_TRUE (pin.isNotEmpty());
    const auto tokens = service().control ("GET", "/_control/secrets")["tokens"];
    ASSERT_GT (tokens.size(), 0u);
    EXPECT_TRUE (launched[0].endsWith ("/" + juce::String (tokens[tokens.size() - 1].asString()))) << launched[0];

    // Until the member confirms the PIN on that page, the box keeps asking.
    for (int i = 0; i < 30; ++i)
    {
        now += ZylVersionBox::pairingPollPeriodMs;
        box->timerCallback();
        pumpMessages (5);
    }
    EXPECT_TRUE (box->isPairing());
    EXPECT_GE (service().requests ("get_pin_status").size(), 2u);

    Json::Value member;
    member["pin"] = pin.toStdString();
    member["email"] = "runner@example.com";
    service().control ("POST", "/_control/pins/confirm", member);

    // The charger gets the PIN's hash as the pucks' user id, and says when they are paired.
    ASSERT_TRUE (tickUntil (*box, [&] {
        return ! box->isPairing() || box->getPairing()->getWaitPoint() == SensorPairing::waitPaired;
    }));
    ASSERT_TRUE (box->isPairing()) << "internet error " << box->hasInternetError();
    const auto hashes = service().control ("GET", "/_control/secrets")["hashes"];
    ASSERT_GT (hashes.size(), 0u);
    const juce::String hash (hashes[hashes.size() - 1].asString());
    const auto device = devices->manager->getCurrentDevice();
    std::vector<juce::uint8> bytes;
    ASSERT_TRUE (getBinaryAttribute (*device, Keys::sensorUserId, bytes));
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.data(), (int) bytes.size()), hash.substring (0, 8));

    charger->setAttributeFromBoolean (Keys::sensorsPaired, true, VornAccess_All);
    ASSERT_TRUE (tickUntil (*box, [&] { return ! box->isPairing(); }));
    EXPECT_TRUE (box->isSensorsPaired());
    EXPECT_FALSE (box->hasInternetError());
    EXPECT_EQ (box->getEmail(), "runner@example.com");
}

TEST_F (SensorPairingTest, APairAfterATimeOutStartsAfreshWithItsOwnRequests)
{
    {
        auto first = makeBox();
        first->buttonClicked (first->getPairButton());
        ASSERT_TRUE (tickUntil (*first, [&] { return ! launched.isEmpty() || ! first->isPairing(); }));
        ASSERT_TRUE (first->isPairing());
        // Three minutes pass while the member does nothing: the pairing gives up.
        now += SensorPairing::timeLimitMs;
        ASSERT_TRUE (tickUntil (*first, [&] { return ! first->isPairing(); }));
        EXPECT_FALSE (first->isSensorsPaired());
    }

    const auto pinRequests = service().requests ("generate_pin").size();
    const auto device = devices->manager->getCurrentDevice();
    device->setAttributeFromString (Keys::pin, "stale");

    auto second = makeBox();
    second->buttonClicked (second->getPairButton());
    ASSERT_TRUE (second->isPairing());
    EXPECT_EQ (second->getPairing()->getWaitPoint(), SensorPairing::waitVerifiedUser) << "the new pairing begins by asking for a PIN";
    EXPECT_EQ (deviceText (Keys::pin), "");
    ASSERT_TRUE (tickUntil (*second, [&] { return launched.size() == 2 || ! second->isPairing(); }));
    EXPECT_TRUE (second->isPairing());
    EXPECT_EQ (service().requests ("generate_pin").size(), pinRequests + 1);
}

TEST_F (SensorPairingTest, AChargerThatGoesEndsThePairingWithoutAWordOfTheInternet)
{
    auto box = makeBox();
    box->buttonClicked (box->getPairButton());
    ASSERT_TRUE (tickUntil (*box, [&] { return ! launched.isEmpty() || ! box->isPairing(); }));
    ASSERT_TRUE (box->isPairing());
    EXPECT_TRUE (box->isPairingTimerRunning());

    // Unplugged while the member has not confirmed yet: nothing polls the charger any more,
    // and the box's own timer still ends the pairing.
    devices->detachLast();
    EXPECT_TRUE (waitUntil ([&] { return ! box->isPairing(); }, 5000, 5, true));
    EXPECT_FALSE (box->isSensorsPaired());
    EXPECT_FALSE (box->hasInternetError());
    EXPECT_FALSE (box->isPairingTimerRunning());
}

TEST_F (SensorPairingTest, APageThatNoBrowserOpensIsToldOnceAndPairIsOfferedAgain)
{
    browserStarts = false;
    auto box = makeBox();
    box->buttonClicked (box->getPairButton());
    ASSERT_TRUE (tickUntil (*box, [&] { return ! launched.isEmpty() || ! box->isPairing(); }));
    ASSERT_EQ (launched.size(), 1);

    // Nobody can confirm a PIN on a page that never opened: the pairing ends at once rather
    // than asking for three minutes, the user is told with the page's address, and PAIR is
    // there to try again.
    const auto statusRequests = service().requests ("get_pin_status").size();
    for (int i = 0; i < 20; ++i)
    {
        now += ZylVersionBox::pairingPollPeriodMs;
        box->timerCallback();
        pumpMessages (5);
    }
    EXPECT_FALSE (box->isPairing());
    EXPECT_FALSE (box->isPairingTimerRunning());
    EXPECT_EQ (service().requests ("get_pin_status").size(), statusRequests);
    EXPECT_EQ (ui.pagesNotOpened, launched);
    EXPECT_TRUE (box->getPairButton()->isEnabled());
    EXPECT_FALSE (box->hasInternetError());
    EXPECT_FALSE (box->isSensorsPaired());

    // The next PAIR pairs afresh, and a browser that starts now takes the member there.
    browserStarts = true;
    box->buttonClicked (box->getPairButton());
    EXPECT_FALSE (box->getPairButton()->isEnabled());
    ASSERT_TRUE (tickUntil (*box, [&] { return launched.size() == 2 || ! box->isPairing(); }));
    EXPECT_TRUE (box->isPairing());
    EXPECT_EQ (ui.pagesNotOpened.size(), 1);
}
} // namespace Linkora::Test

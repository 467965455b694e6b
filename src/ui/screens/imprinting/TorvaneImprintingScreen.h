#pragma once

#include "ImprintingOwner.h"
#include "ImprintingScreen.h"
#include "ImprintMenuLookAndFeel.h"
#include "ImprintStateCommit.h"

#include "devices/VornObjectPtr.h"

#include <memory>
#include <vector>

namespace Linkora
{
class ImprintMenuHotSpot;
class TorvaneDevice;
class TourPage;

/**
    The set-up screen of a wristband that has not finished its first set-up. It follows the
    band's "athlete.1.imprint-state": the personalisation page while the user sets the band
    up on the service's web page (which it opens once with a one-time token), then the tour
    while the band charges; it writes the final state to the band and lets the window remove
    it once the user ends the tour.

    It never waits on the message thread: the one-time token and the band's commit of a
    state it writes are followed on the window's 300 ms poll. It keeps no device: every step
    takes the attached one. Message thread.
*/
class TorvaneImprintingScreen : public ImprintingScreen, public juce::Button::Listener, private juce::Timer
{
public:
    /** The values of "athlete.1.imprint-state". */
    enum ImprintState : unsigned int
    {
        fresh = 0,
        timeSet = 3,
        dinGenerated = 5,
        setupComplete = 10,
        inFirstCharge = 20,
        firstChargeComplete = 30,
        complete = 100
    };
    /** The state's name for the log; "" for a value outside the table. */
    static const char* nameOf (unsigned int state);

    TorvaneImprintingScreen (std::unique_ptr<ImprintingOwner> owner, TorvaneDevice& band);
    ~TorvaneImprintingScreen() override;

    //==============================================================================
    bool isActive() const override;
    void poll (Device& device) override;
    bool isFinished() const override { return m_done; }
    bool offerSitRep (const SitRep& report, int& result) override;
    void rebuildPages() override;

    unsigned int getImprintingState() const override { return m_state; }
    int getImprintBatteryPercent() const override;
    void close() override { m_done = true; }
    bool launchVornNet() override;
    void showChargeStatus (const juce::String& text, float progress, bool withProgress) override;
    const VornTheme* getTheme() const override { return m_owner->getTheme(); }

    //==============================================================================
    /** Enters a state: the page it shows and what it does on the way in. */
    void setImprintingState (unsigned int state);
    /** The 300 ms poll; true while the screen's state is below Complete. */
    bool update (Device& device);
    unsigned int getImprintBatteryLevel() const;
    /** Writes the band's default display loop. */
    static void applyDisplayLoopDefaults (Device* device);

    /** Whether a one-time token or a state write is still being followed. */
    bool isTokenPending() const { return m_tokenRequest.running; }
    bool isStateWritePending() const { return m_commit.isWaiting(); }
    const juce::String& getOneTimeToken() const { return m_token; }

    void buttonClicked (juce::Button* button) override;
    juce::Button& getMenuHotSpot() const;

private:
    /** One request for a one-time token, stepped on each poll until the routine ends. */
    struct TokenRequest
    {
        bool running = false;
        bool forLink = false;       // the personalisation page's link asked, not the state
        VornObjectPtr<Device> device;
        juce::String din, token;
        bool success = false;
    };

    void buildPages();
    void startToken (const VornObjectPtr<Device>& device, bool forLink);
    void stepToken();
    /** Steps a token the user asked for: the window's poll pauses while a box runs, and the
        first-use pictures that asked are one. */
    void timerCallback() override;
    void startStateWrite (Device& device, unsigned int state);
    void stepStateWrite (Device& device);
    void stateWriteEnded();
    void reportWebFailure (std::unique_ptr<WebException> failure, const char* prefix);

    std::unique_ptr<ImprintingOwner> m_owner;
    unsigned int m_state = fresh;
    std::vector<TourPage*> m_tourPages;
    juce::String m_token;
    std::unique_ptr<ImprintMenuHotSpot> m_menuHotSpot;
    bool m_done = false;
    TokenRequest m_tokenRequest;
    ImprintStateCommit m_commit;
    ImprintMenuLookAndFeel m_menuLook;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TorvaneImprintingScreen)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneImprintingScreen)
};
} // namespace Linkora

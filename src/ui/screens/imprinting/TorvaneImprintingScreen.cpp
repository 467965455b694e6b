/*
 * Drives a band's set-up from the state the band reports. A poll steps any token request and state
 * write under way, then hands a changed state to setImprintingState, which shows the matching page
 * and starts the work that state needs. Once the band reports inFirstCharge or later, the screen
 * moves it on to complete, and the end of that write opens the settings behind the screen. m_state
 * is the state last entered, m_commit the write being followed and m_tokenRequest the single token
 * request; they carry the waiting from one poll to the next.
 */
#include "TorvaneImprintingScreen.h"
#include "CarePage.h"
#include "HelpPage.h"
#include "ImprintMenuHotSpot.h"
#include "ImprintBattery.h"
#include "PersonalizePage.h"
#include "WelcomePage.h"

#include "core/Language.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "devices/TorvaneDevice.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/SkinnedButtons.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneImprintingScreen";

namespace
{
// Item ids start at 1 because PopupMenu reports 0 when it is dismissed without a choice.
constexpr int menuFactoryReset = 1;
constexpr int menuHelp = 2;
constexpr int menuOffsetY = 65;
constexpr unsigned int fullLevel = 4;
// Counts the commas too: five one-digit items take 5 + 4 = 9 characters, and a sixth would need
// 11.
constexpr int maxLoopTextLength = 10;
// How often a token the user asked for is stepped: about as often as the window polls.
constexpr int linkTokenStepMs = 300;
} // namespace

// An unknown state gives an empty string rather than null, so the result can go straight into a %s
// of the log.
const char* TorvaneImprintingScreen::nameOf (unsigned int state)
{
    switch (state)
    {
        case fresh: return "Fresh";
        case timeSet: return "TimeSet";
        case dinGenerated: return "DinGenerated";
        case setupComplete: return "SetupComplete";
        case inFirstCharge: return "InFirstCharge";
        case firstChargeComplete: return "FirstChargeComplete";
        case complete: return "Complete";
        default: return "";
    }
}

TorvaneImprintingScreen::TorvaneImprintingScreen (std::unique_ptr<ImprintingOwner> owner, TorvaneDevice& band)
    : ImprintingScreen ("tv_tours_bg_png"), m_owner (std::move (owner))
{
    jassert (m_owner != nullptr);
    // The lambda may hold this, since the screen owns the hot spot and the hot spot does not
    // outlive it.
    m_menuHotSpot = std::make_unique<ImprintMenuHotSpot> ([this] { m_owner->showProgramMenu(); });
    m_menuHotSpot->setBounds (20, 27, 42, 15);
    m_menuHotSpot->addListener (this);
    addAndMakeVisible (*m_menuHotSpot);

    unsigned int state = band.getImprintState();
    // Only the local copy changes; the band keeps its own state, which the next poll reads again.
    if (Options::getInstance()->getBoolOption ("tvse-fake-reset"))
        state = inFirstCharge;
    LK_LOG (LogDebug, "TorvaneImprintingScreen ctor: device imprinting state = %s\n", nameOf (state));

    if (state == fresh)
    {
        auto& device = band.getDevice();
        device.setAttributeFromBoolean (Keys::clock24HourMode, false);
        device.setAttributeFromUInteger (Keys::displayOrientation, 0);
        applyDisplayLoopDefaults (getScreenHost().getAttachedDevice().get());
        buildPages();
    }
    else if (state < complete)
    {
        buildPages();
        // A band that is already full when the screen opens skips the rest of its first charge.
        // The level comes through ImprintBattery, so the level option can bring this about as
        // well.
        if (state == inFirstCharge && getImprintBatteryLevel() == fullLevel)
        {
            state = firstChargeComplete;
            startStateWrite (band.getDevice(), firstChargeComplete);
        }
    }
    // Comes after buildPages because showPage finds pages by name, and an unknown name would leave
    // the body empty.
    setImprintingState (state);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);
}

TorvaneImprintingScreen::~TorvaneImprintingScreen()
{
    stopTimer();
    // A wait cursor shown while the band was busy goes with the screen.
    juce::MouseCursor::hideWaitCursor();
    m_menuHotSpot->removeListener (this);
}

juce::Button& TorvaneImprintingScreen::getMenuHotSpot() const { return *m_menuHotSpot; }

void TorvaneImprintingScreen::buildPages()
{
    auto welcome = std::make_unique<WelcomePage> (*this);
    auto care = std::make_unique<CarePage> (*this);
    auto help = std::make_unique<HelpPage> (*this);
    // The pages are linked through raw pointers before they are moved into addPage. Moving a
    // unique_ptr leaves the page where it is, so these pointers and those in m_tourPages hold
    // until clearPages deletes the pages.
    welcome->setNextPage (care.get());
    care->setPreviousPage (welcome.get());
    care->setNextPage (help.get());
    help->setPreviousPage (care.get());
    m_tourPages = { welcome.get(), care.get(), help.get() };
    addPage ("tour_1", std::move (welcome));
    addPage ("tour_3", std::move (care));
    addPage ("tour_4", std::move (help));
    addPage ("personalize", std::make_unique<PersonalizePage> (*this));
}

void TorvaneImprintingScreen::rebuildPages()
{
    // Emptied before clearPages deletes the pages these pointers refer to.
    m_tourPages.clear();
    clearPages();
    buildPages();
    // Set directly, without setImprintingState, so no page is shown here. Clearing the token as
    // well lets the next entry into dinGenerated ask for a new one.
    m_state = fresh;
    m_token.clear();
}

//==============================================================================
void TorvaneImprintingScreen::setImprintingState (unsigned int state)
{
    if (state == m_state)
        return;
    LK_LOG (LogDebug, "setImprintingState: transitioning from imprinting state %s to %s\n", nameOf (m_state), nameOf (state));
    switch (state)
    {
        case fresh:
        case timeSet:
            showPage ("personalize");
            break;
        case dinGenerated:
            // Asks for a token only when a band is attached, none is held yet and no request is
            // running, so that a request made from the link is not replaced.
            if (auto device = getScreenHost().getAttachedDevice(); device != nullptr && m_token.isEmpty() && ! m_tokenRequest.running)
                startToken (device, false);
            showPage ("personalize");
            break;
        case setupComplete:
            applyDisplayLoopDefaults (getScreenHost().getAttachedDevice().get());
            showPage ("personalize");
            break;
        case inFirstCharge:
        case firstChargeComplete:
            showPage ("tour_1");
            break;
        case complete:
        {
            showPage ("tour_1");
            auto device = getScreenHost().getAttachedDevice();
            // Without a band the state stays, so that the next poll enters Complete again.
            if (device == nullptr)
                return;
            startStateWrite (*device, complete);
            break;
        }
        default:
            break;
    }
    m_state = state;
}

// Asks the attached band rather than m_state, so a state pretended in the constructor does not
// count; without a band the answer is false.
bool TorvaneImprintingScreen::isActive() const
{
    auto device = getScreenHost().getAttachedDevice();
    return device != nullptr && device->getAttributeAsUInteger (Keys::imprintState, 0) < complete;
}

void TorvaneImprintingScreen::poll (Device& device)
{
    update (device);
}

// Answers true only while the band is below inFirstCharge and the screen has not entered complete.
// The page shown is updated after any change of state, so it is the new page that gets the poll.
bool TorvaneImprintingScreen::update (Device& device)
{
    // Both steps run ahead of the early returns below, so a token or a write under way goes on
    // whatever state the band reports.
    stepToken();
    stepStateWrite (device);

    const unsigned int bandState = device.getAttributeAsUInteger (Keys::imprintState, 0);
    if (bandState >= complete)
    {
        // Entering complete here writes the state once more, and the end of that write opens the
        // customize tab.
        if (m_state != complete)
            setImprintingState (bandState);
        if (auto* page = getCurrentPage())
            page->update (device);
        return false;
    }
    // Both charging states lead straight to complete. Until the band reports it, later polls come
    // here again, but setImprintingState returns at once because m_state is already complete.
    if (bandState >= inFirstCharge)
    {
        LK_LOG (LogDebug, "imprinting screen's update: setting imprint state to imprintComplete\n");
        setImprintingState (complete);
        if (auto* page = getCurrentPage())
            page->update (device);
        return false;
    }
    if (bandState != m_state)
    {
        // A state the band has not taken in yet is followed once it has, on a later poll.
        if (device.isImprintStateCommitted() && ! device.isPluginBusy())
        {
            juce::MouseCursor::hideWaitCursor();
            setImprintingState (bandState);
        }
        else
        {
            juce::MouseCursor::showWaitCursor();
        }
    }
    if (m_state >= complete)
        return false;
    if (auto* page = getCurrentPage())
        page->update (device);
    return true;
}

//==============================================================================
void TorvaneImprintingScreen::startStateWrite (Device& device, unsigned int state)
{
    if (m_commit.begin (device, state) != ImprintStateCommit::Outcome::waiting)
        stateWriteEnded();
}

void TorvaneImprintingScreen::stepStateWrite (Device& device)
{
    const auto outcome = m_commit.step (device);
    if (outcome == ImprintStateCommit::Outcome::committed || outcome == ImprintStateCommit::Outcome::gaveUp)
        stateWriteEnded();
}

void TorvaneImprintingScreen::stateWriteEnded()
{
    // The band has taken in Complete (or will not say): the settings behind the screen open
    // on the customize tab, and the band may now be reset from the window.
    if (m_commit.getState() != complete)
        return;
    m_owner->selectBodyTab ("customize");
    m_owner->showFactoryResetButton();
}

//==============================================================================
void TorvaneImprintingScreen::startToken (const VornObjectPtr<Device>& device, bool forLink)
{
    m_tokenRequest = {};
    m_tokenRequest.running = true;
    m_tokenRequest.forLink = forLink;
    m_tokenRequest.device = device;
    m_tokenRequest.din = TorvaneDevice (device.get()).getDin();
    stepToken();
    if (forLink && m_tokenRequest.running)
        startTimer (linkTokenStepMs);
}

// The request may also have ended in a poll since the last tick, so the timer looks at the flag
// again before it stops.
void TorvaneImprintingScreen::timerCallback()
{
    if (m_tokenRequest.running)
        stepToken();
    if (! m_tokenRequest.running)
        stopTimer();
}

// Takes the request one step further, from a poll or from the timer, and does nothing when none is
// running. Each way out other than the wait for another step resets the request, so a new one can
// start.
void TorvaneImprintingScreen::stepToken()
{
    auto& request = m_tokenRequest;
    if (! request.running)
        return;
    // The band that asked has gone: its routine goes with it.
    if (getScreenHost().getAttachedDevice().get() != request.device.get())
    {
        request = {};
        return;
    }
    const char* prefix = request.forLink ? "" : "setImprintingState: ";
    try
    {
        // A result other than 0 means the routine has not finished; it is called again with the
        // same fields at the next step.
        if (request.device->generateOneTimeTokenProtoThread (request.din, request.token, request.success) != 0)
            return;
        // The request is a reference to the member, so what is still needed is copied before the
        // reset clears it. The reset comes before the page is opened, so the request is already
        // over by then.
        const auto device = request.device;
        const auto token = request.success ? request.token : juce::String();
        const bool forLink = request.forLink;
        request = {};
        if (token.isEmpty())
        {
            if (forLink)
                LK_LOG (LogWarning, "TorvaneImprintingScreen::launchVornNet: failed to generate token\n");
            else
                LK_LOG (LogWarning, "setImprintingState: failed to generate token\n");
        }
        // Only the token made on entering dinGenerated is kept. One made for the link serves that
        // click alone, and the next click asks for another.
        if (! forLink)
            m_token = token;
        // Reached after a failed token too: the page then opens with an empty one.
        device->launchSetupPage (token);
    }
    catch (WebException* caught)
    {
        std::unique_ptr<WebException> failure (caught);
        request = {};
        reportWebFailure (std::move (failure), prefix);
    }
    catch (LinkoraException* caught)
    {
        const std::unique_ptr<LinkoraException> failure (caught);
        request = {};
        LK_LOG (LogError, "%sone-time token failed: %s\n", prefix, failure->what());
    }
}

void TorvaneImprintingScreen::reportWebFailure (std::unique_ptr<WebException> failure, const char* prefix)
{
    // Logged first, because the move below hands the failure to the owner.
    LK_LOG (LogError, "%sCaught Web Exception, Service ID = %d, Status Code = %d, Service Error Code = %d\n", prefix,
            failure->serviceId, failure->httpStatus, failure->serviceErrorCode);
    m_owner->postSitRep (std::move (failure));
}

// Answers true on every path, even when nothing opens yet, so the caller does not open the
// member's page instead. What happens depends on the band's state: wait below dinGenerated, fetch
// a token below setupComplete, and open the page without a token from there on.
bool TorvaneImprintingScreen::launchVornNet()
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return true;
    const auto state = device->getAttributeAsUInteger (Keys::imprintState, 0);
    if (state < dinGenerated)
    {
        // The set-up page signs the member in with a token made from the band's identity,
        // which the band gets from its first web check; the page opens by itself then.
        LK_LOG (LogInfo, "launchVornNet: the set-up page opens once the band has its identity\n");
        return true;
    }
    if (state < setupComplete)
    {
        // One token request at a time: one already on its way opens the page when it ends.
        if (! m_tokenRequest.running)
            startToken (device, true);
        return true;
    }
    device->launchSetupPage ({});
    return true;
}

//==============================================================================
unsigned int TorvaneImprintingScreen::getImprintBatteryLevel() const
{
    return ImprintBattery::getLevel (getScreenHost().getAttachedDevice().get());
}

int TorvaneImprintingScreen::getImprintBatteryPercent() const
{
    return ImprintBattery::getPercent (getScreenHost().getAttachedDevice().get());
}

void TorvaneImprintingScreen::showChargeStatus (const juce::String& text, float progress, bool withProgress)
{
    if (withProgress)
        m_owner->showStatusProgress (text, progress);
    else
        m_owner->showStatusText (text);
}

// Writes the band's default display loop as a comma-separated text, keeping the order and dropping
// repeats: 1,3,3,5 becomes "1,3,5". The list ends at the first item above 9 or the first that
// would make the text too long.
void TorvaneImprintingScreen::applyDisplayLoopDefaults (Device* device)
{
    auto band = TorvaneDevice::fromDevice (device);
    if (band == nullptr)
        return;
    juce::String text;
    juce::Array<int> written;
    for (const int item : band->getDefaultDisplayLoop())
    {
        if (item > 9)
            break;
        if (written.contains (item))
            continue;
        const juce::String next = (text.isEmpty() ? juce::String() : juce::String (",")) + juce::String (item);
        // The comma is part of next, so the text never ends in one.
        if (text.length() + next.length() > maxLoopTextLength)
            break;
        text << next;
        written.add (item);
    }
    device->setAttributeFromString (Keys::displayLoop, text);
    LK_LOG (LogDebug, "Workout loop items are: '%s' with defaults in place.\n", text.toRawUTF8());
}

//==============================================================================
bool TorvaneImprintingScreen::offerSitRep (const SitRep& report, int& result)
{
    m_owner->bringToFront();
    result = m_owner->alertFromSitRep (report);
    if (report.webFailure != 0 && result == ModalResult::rightmostButton)
        m_owner->requestRetry();
    // Looked up after the alert, so the page told is the one shown once the alert has been
    // answered.
    if (auto* page = getCurrentPage())
        page->sitRepShown();
    return true;
}

void TorvaneImprintingScreen::buttonClicked (juce::Button* button)
{
    if (button != m_menuHotSpot.get())
        return;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&m_menuLook);
    menu.addItem (menuFactoryReset, translate ("ImprintMenu::FactoryReset"));
    menu.addItem (menuHelp, translate ("ImprintMenu::Help"));
    const auto origin = getScreenPosition();
    // The menu runs asynchronously and the screen may be deleted while it is open; the weak
    // reference then turns null and the choice is dropped.
    juce::WeakReference<TorvaneImprintingScreen> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ origin.x, origin.y + menuOffsetY, 1, 1 }),
                        [self] (int item) {
                            if (self == nullptr)
                                return;
                            if (item == menuFactoryReset)
                                self->m_owner->confirmFactoryReset();
                            else if (item == menuHelp)
                                self->m_owner->openHelp();
                        });
}
} // namespace Linkora

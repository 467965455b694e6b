/*
 * Extends the about box with one row per puck and runs the pairing behind the PAIR button.
 * buildContents lays out the rows and starts the poller, whose reports reach sensorStatus, which
 * fills, shows and hides them. PAIR creates a SensorPairing that timerCallback steps until it
 * ends; stepPairing keeps the outcome in members, and then finishPairing closes the box or
 * offerPairingAgain restores it. The poller's timer and the box's own timer run side by side, and
 * the destructor stops both.
 */
#include "ZylVersionBox.h"

#include "ChargerScreens.h"
#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/ResultCodes.h"
#include "core/VornLocale.h"
#include "devices/DeviceConfigQueries.h"
#include "models/Zyl.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/BoxButtons.h"
#include "ui/toolkit/ThemeFonts.h"

namespace Linkora
{
namespace
{
constexpr int textLeft = 28;

/** The text without the line breaks at its end. */
juce::String withoutTrailingBreaks (juce::String text)
{
    // Takes one character a turn, so "Puck\r\n" loses first the line feed and then the carriage
    // return. An empty text ends the loop at once.
    while (text.endsWithChar ('\n') || text.endsWithChar ('\r'))
        text = text.dropLastCharacters (1);
    return text;
}

/** The configuration's name for the charger's pucks. */
juce::String puckName()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr || ! ConfigFile::exists())
        return {};
    // Reached only with a device and a configuration file; otherwise the name is empty and the row
    // texts are built without it.
    return ConfigFile::getInstance()->getProperName (DeviceConfigQueries (device.get()), "sensor", VornLocale::getLocaleName());
}

const juce::String& firmwareRowFormat()
{
    static const juce::String format = translate ("VersionBox::device: %s firmware: %s");
    return format;
}

const juce::String& serialRowFormat()
{
    static const juce::String format = translate ("VersionBox::device: %s serial-number: %s");
    return format;
}
} // namespace

ZylVersionBox::ZylVersionBox (juce::Component* owner, Device* device) : VersionBox (owner), m_device (device)
{
    if (! noSensorReady())
        m_poller.addListener (this);
}

ZylVersionBox::~ZylVersionBox()
{
    stopTimer();
    m_poller.stopTimer();
    m_poller.removeListener (this);
    // A pairing still running goes with the box, its web requests cancelled.
    m_pairing.reset();
    if (m_pair != nullptr)
        m_pair->removeListener (this);
}

bool ZylVersionBox::noSensorReady()
{
    const auto device = getScreenHost().getAttachedDevice();
    return ChargerScreens::asCharger (device.get()) != nullptr && ChargerScreens::readyField (device.get()) == 0;
}

void ZylVersionBox::buildFirmwareLine()
{
    if (! noSensorReady())
        VersionBox::buildFirmwareLine();
}

void ZylVersionBox::buildSerialLine()
{
    if (! noSensorReady())
        VersionBox::buildSerialLine();
}

juce::String ZylVersionBox::firmwareRowText (const juce::String& version) const
{
    return withoutTrailingBreaks (fillPlaceholders (firmwareRowFormat(), { puckName(), version }));
}

juce::String ZylVersionBox::serialRowText (const juce::String& serial) const
{
    return withoutTrailingBreaks (fillPlaceholders (serialRowFormat(), { puckName(), serial }));
}

void ZylVersionBox::buildContents()
{
    VersionBox::buildContents();
    if (noSensorReady())
        return;

    int y = getSoftwareEditor()->getBottom() + 6;
    auto* firmware = getFirmwareEditor();
    auto* serial = getSerialEditor();
    if (firmware != nullptr)
    {
        firmware->setTopLeftPosition (firmware->getX(), y);
        y = firmware->getBottom() + 10 - (serial != nullptr ? 8 : 0);
    }
    if (serial != nullptr)
    {
        serial->setTopLeftPosition (serial->getX(), y);
        y = serial->getBottom() + 10;
    }

    // The rows are measured with the widest texts a puck gives, so that a puck's own texts fit.
    const int width = getWidth() - 2 * textLeft;
    const auto makeRow = [&] {
        return std::make_unique<ZylVersionSensorInfo> (makeVersionLine (firmwareRowText ("WWW.WWW"), width),
                                                       makeVersionLine (serialRowText ("WWWWWWWWWWWW"), width));
    };
    // Both rows are added hidden but keep their room, so the box does not change size when
    // sensorStatus shows or hides one.
    auto upper = makeRow();
    upper->setTopLeftPosition (textLeft, y);
    addChildComponent (*upper);
    auto lower = makeRow();
    lower->setTopLeftPosition (textLeft, upper->getBottom() + 10);
    addChildComponent (*lower);
    // Bay 1 is the upper bay of the charger, as in its body.
    m_rows = { { lower.get(), upper.get() } };
    // The raw pointers are taken before this move, which leaves lower and upper null. Both arrays
    // are indexed by bay.
    m_ownedRows = { { std::move (lower), std::move (upper) } };

    auto* copyright = getCopyrightEditor();
    copyright->setTopLeftPosition (copyright->getX(), m_rows[0]->getBottom() + 15);
    const auto& detailFont = *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14b);
    setSize (getWidth(), copyright->getBottom() + 63 + getButtonHeight() - juce::roundToInt (detailFont.getHeight()));

    m_pair = createBoxButton (translate ("ButtonText::PAIR"));
    m_pair->setName ("pair");
    m_pair->addListener (this);
    addAndMakeVisible (*m_pair);
    // The setSize above ran before PAIR existed, so the layout is run again to place the button.
    resized();

    // Polling must not start before m_rows is filled: sensorStatus would skip the null rows yet
    // remember the ready bits, and the texts would not be set at the next report.
    if (! m_poller.isTimerRunning())
    {
        m_poller.timerCallback();
        m_poller.startTimer (m_pollPeriodMs);
    }
}

// PAIR gets the left margin that OK has on the right: in a box 500 wide with OK 100 wide at x =
// 380, PAIR goes to 500 - 100 - 380 = 20.
void ZylVersionBox::resized()
{
    VersionBox::resized();
    // PAIR mirrors OK on the left.
    if (m_pair != nullptr)
        if (auto* ok = getRightButton())
            m_pair->setTopLeftPosition (getWidth() - ok->getWidth() - ok->getX(), ok->getY());
}

void ZylVersionBox::setPollPeriod (int periodMs)
{
    if (m_pollPeriodMs == periodMs)
        return;
    // Stored even while the poller stands still, so that buildContents later starts it with this
    // period.
    m_pollPeriodMs = periodMs;
    if (m_poller.isTimerRunning())
    {
        m_poller.stopTimer();
        m_poller.timerCallback();
        m_poller.startTimer (periodMs);
    }
}

void ZylVersionBox::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == m_pair.get())
    {
        startPairing();
        return;
    }
    if (button != nullptr && button == getRightButton())
    {
        // OK can be clicked while a pairing runs, so the wait cursor is taken back here; the
        // pairing itself is dropped by the destructor.
        m_poller.stopTimer();
        juce::MouseCursor::hideWaitCursor();
        if (isCurrentlyModal (false))
            exitModalState (ModalResult::rightmostButton);
        return;
    }
    VersionBox::buttonClicked (button);
}

void ZylVersionBox::startPairing()
{
    if (m_device == nullptr || m_pairing != nullptr)
        return;
    m_pair->setEnabled (false);
    juce::MouseCursor::showWaitCursor();
    getScreenHost().setStatusText (translate ("MainWindow::connecting-to-vornnet"));
    m_internetError = false;
    m_sensorsPaired = false;
    m_pageNotOpened = false;
    // A fresh pairing each time: it never continues where an earlier one stopped waiting.
    m_pairing = std::make_unique<SensorPairing> (*m_device, m_pairingClock);
    setPollPeriod (pairingPollPeriodMs);
    // The first step is made at once and may already end the pairing. The timer is therefore
    // started only if m_pairing is still there.
    timerCallback();
    if (m_pairing != nullptr)
        startTimer (pairingPollPeriodMs);
}

void ZylVersionBox::timerCallback()
{
    // stepPairing also returns false when there is no pairing, so null is tested first; otherwise
    // a stray call would run the ending again.
    if (m_pairing == nullptr || stepPairing())
        return;
    if (m_pageNotOpened)
        offerPairingAgain();
    else
        finishPairing();
}

bool ZylVersionBox::stepPairing()
{
    if (m_pairing == nullptr)
        return false;
    if (m_pairing->step())
        return true;
    // The outcome is copied out before reset() destroys the object that holds it.
    m_sensorsPaired = m_pairing->sensorsPaired();
    m_internetError = m_pairing->internetError();
    m_email = m_pairing->getEmail();
    const bool timedOut = m_pairing->timedOut();
    m_pageNotOpened = m_pairing->pageNotOpened();
    // Ended: nothing of it is kept to be stepped again, and its requests are gone.
    m_pairing.reset();
    if (timedOut || m_internetError)
    {
        auto& host = getScreenHost();
        host.setStatusText (translate ("MainWindow::no-internet-connection"));
        host.bringToFront();
    }
    return false;
}

// Success, timeout and connection error all end here with the same result; m_sensorsPaired then
// decides whether getClosingNotice() has a text.
void ZylVersionBox::finishPairing()
{
    stopTimer();
    getScreenHost().bringToFront();
    m_poller.stopTimer();
    juce::MouseCursor::hideWaitCursor();
    if (isCurrentlyModal (false))
        exitModalState (ModalResult::rightmostButton);
}

void ZylVersionBox::offerPairingAgain()
{
    stopTimer();
    setPollPeriod (pollPeriodMs);
    juce::MouseCursor::hideWaitCursor();
    // The header said it was connecting: it goes back to the device's own status.
    getScreenHost().updateReadyStatus();
    m_pair->setEnabled (true);
}

void ZylVersionBox::sensorStatus (unsigned int /*docked*/, unsigned int ready)
{
    if (ready == m_lastReady)
        return;
    const auto device = getScreenHost().getAttachedDevice();
    auto* charger = ChargerScreens::asCharger (device.get());
    if (charger != nullptr)
    {
        for (const int bay : { 1, 0 })
        {
            auto* row = m_rows[(size_t) bay];
            if (row == nullptr)
                continue;
            const auto mask = ChargerScreens::bayMask (bay);
            // The texts are read only when a puck becomes ready. If bay 0 stays ready and bay 1
            // joins it, only bay 1's row gets new lines.
            if ((ready & mask) != 0 && (m_lastReady & mask) == 0)
                row->setLines (firmwareRowText (charger->getPuckVersion (bay)), serialRowText (charger->getPuckSerialNumber (bay)));
            row->setVisible ((ready & mask) != 0);
        }
    }
    m_lastReady = (juce::uint8) ready;
}

juce::String ZylVersionBox::getClosingNotice() const
{
    return m_sensorsPaired ? getPrePairConfirmationText() : juce::String();
}

juce::String ZylVersionBox::getPrePairConfirmationText() const
{
    static const juce::String format = translate ("AlertBox::prepair-confirmation");
    return fillPlaceholders (format, { m_email });
}
} // namespace Linkora

/*
 * Lets the user keep the device's clock on the computer's time or set it by hand, and choose its
 * 24-hour form. Entering the tab loads the device's choices into the controls and starts a timer
 * that keeps both fields running, from the computer's time or from the device's last reading
 * carried forward. A click or an edit goes to the attached device through the hooks a derived tab
 * implements. An edit also stops the timer, so that the next tick does not overwrite what was
 * typed; clicking a time choice or entering the tab again restarts it.
 */
#include "ClockTab.h"

#include "core/Language.h"
#include "core/TimeHelpers.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornDateField.h"
#include "ui/toolkit/VornTimeField.h"

namespace Linkora
{
ClockTab::ClockTab (const VornTheme* theme, int radioWidth, int firstYear, int lastYear) : LinkoraTab (theme, "time")
{
    m_computerTimeButton = addRadioButton (translate ("TimeTab::use-computer-date-time"), 1, true, radioWidth);
    m_manualTimeButton = addRadioButton (translate ("TimeTab::manually-set-date-time"), 1, false, radioWidth);

    m_timeField = std::make_unique<VornTimeField> (theme);
    m_timeField->setTimeChangedListener (this);
    addAndMakeVisible (*m_timeField);

    m_dateField = std::make_unique<VornDateField> (theme, VornLocale::getDateOrder(), firstYear, lastYear);
    m_dateField->setTimeChangedListener (this);
    addAndMakeVisible (*m_dateField);
    // Matches the radio buttons, which start on the computer's time; the fields open only for
    // manual setting.
    setFieldsEnabled (false);

    m_twentyFourHourBox = addCheckBox (translate ("TimeTab::use-twenty-four-hour-time"));
}

ClockTab::~ClockTab()
{
    // The timer callback reads and writes the fields, and the fields call back into this tab. Both
    // links are cut here, while the tab and its fields are still whole.
    stopTimer();
    m_timeField->setTimeChangedListener (nullptr);
    m_dateField->setTimeChangedListener (nullptr);
}

std::tm ClockTab::computerLocalTime()
{
    return localTime (std::time (nullptr)).value_or (std::tm {});
}

int ClockTab::currentYear() { return juce::Time::getCurrentTime().getYear(); }

void ClockTab::setFieldsEnabled (bool enabled)
{
    m_timeField->setEnabled (enabled);
    m_dateField->setEnabled (enabled);
}

void ClockTab::showTime (const std::tm& time)
{
    m_timeField->setTime (time);
    m_dateField->setDate (time);
}

std::tm ClockTab::getEnteredTime()
{
    // Converts the date cells to the ranges of std::tm, with months from 0 and years from 1900: 5
    // March 2024 becomes tm_mon 2, tm_mday 5, tm_year 124. A tm_isdst of -1 leaves it to
    // std::mktime to work out whether daylight saving applies.
    std::tm entered {};
    m_timeField->getTime (entered);
    entered.tm_mon = m_dateField->getMonthCell().getValue() - 1;
    entered.tm_mday = m_dateField->getDayCell().getValue();
    entered.tm_year = m_dateField->getYearCell().getValue() - 1900;
    entered.tm_isdst = -1;
    return entered;
}

juce::int64 ClockTab::runningDeviceTime (Device& device)
{
    // The device's attributes hold its clock as it was read at the last sync: shown as it
    // is, the clock would stand still.
    const juce::int64 reading = deviceLocalTime (device);
    const juce::uint32 nowMs = juce::Time::getMillisecondCounter();
    // An empty m_clockReading differs from any value, so the first call always records a starting
    // point. Later calls keep it until a different reading arrives, since resetting it each time
    // would hold the clock still.
    if (m_clockReading != reading)
    {
        m_clockReading = reading;
        m_clockReadingSeenMs = nowMs;
    }
    // A reading of 1000 first seen at counter 5000 gives 1002 at counter 7600, as the 2600 ms
    // elapsed count as 2 whole seconds. The unsigned subtraction stays right when the millisecond
    // counter wraps round to 0 once.
    return reading + (juce::int64) ((nowMs - m_clockReadingSeenMs) / 1000);
}

// With manual setting chosen, the follow flag can still be set from an earlier choice of the
// computer's time. The fields then go on running from the computer instead of jumping to the
// device's older reading.
bool ClockTab::ticksWithComputer() const { return ! m_manualTimeButton->getToggleState() || m_followHostClock; }

void ClockTab::enter()
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;

    const bool automatic = device->isClockSetAutomatically();
    // Called before the buttons and the follow flag change, so an override still sees the tab's
    // previous state.
    entering (*device, automatic);
    if (automatic)
    {
        // Sent without notification, here and below, because buttonClicked() would write the
        // choice back to the device while it is only being loaded.
        m_computerTimeButton->setToggleState (true, juce::dontSendNotification);
        m_computerTimeButton->setWantsKeyboardFocus (true);
        // JUCE expects a component to be showing when it grabs the focus, and TabbedBody::addTab()
        // enters the first tab before making it visible.
        if (isShowing())
            m_computerTimeButton->grabKeyboardFocus();
        setFieldsEnabled (false);
        m_followHostClock = true;
    }
    else
    {
        m_manualTimeButton->setToggleState (true, juce::dontSendNotification);
        m_computerTimeButton->setWantsKeyboardFocus (false);
        setFieldsEnabled (true);
        // The manual button's click handler leaves this flag alone; loading a device that is set
        // by hand clears it.
        m_followHostClock = false;
    }

    // The computer's time is converted to local fields, but the device's seconds already hold
    // wall-clock time. They are split up as UTC so that no time zone is added twice: 3600 shows as
    // 01:00 wherever the computer is.
    if (m_computerTimeButton->getToggleState())
        showTime (computerLocalTime());
    else
        showTime (gmTime ((std::time_t) runningDeviceTime (*device)).value_or (std::tm {}));
    startTimer (tickMs);

    // Only shown: what the device holds already is not written back to it.
    const bool twentyFourHours = device->getAttributeAsBoolean (Keys::clock24HourMode, false);
    m_twentyFourHourBox->setToggleState (twentyFourHours, juce::dontSendNotification);
    showFieldClock (twentyFourHours);
}

void ClockTab::showFieldClock (bool deviceTwentyFourHours)
{
    // The box chooses the device's display; the computer's field is read by the user, in
    // the clock of the user's language.
    m_timeField->set24HourMode (deviceTwentyFourHours || VornLocale::readsTwentyFourHourClock());
}

// A tab out of view needs no ticks; enter() starts the timer again.
void ClockTab::exit() { stopTimer(); }

void ClockTab::timerCallback()
{
    std::tm now {};
    if (ticksWithComputer())
        now = computerLocalTime();
    else if (auto device = getScreenHost().getAttachedDevice())
        now = gmTime ((std::time_t) runningDeviceTime (*device)).value_or (std::tm {});
    else
        return;

    // The timer runs ten times a second so that a new second shows promptly, but the fields are
    // rewritten only when the seconds differ from those shown.
    std::tm shown {};
    m_timeField->getTime (shown);
    if (shown.tm_sec != now.tm_sec)
        showTime (now);
}

void ClockTab::buttonClicked (juce::Button* button)
{
    // A radio button that another one of its group turned off says so too: only the
    // choice that is on now counts.
    if (button->getRadioGroupId() != 0 && ! button->getToggleState())
        return;
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;

    if (button == m_manualTimeButton)
    {
        m_computerTimeButton->setWantsKeyboardFocus (false);
        setFieldsEnabled (true);
        device->setClockSetAutomatically (false);
        // An earlier edit may have stopped the timer; choosing manual setting sets the fields
        // running again until the next edit.
        startTimer (tickMs);
    }
    else if (button == m_computerTimeButton)
    {
        // Stays set if the user then clicks manual setting, which keeps ticksWithComputer() true.
        m_followHostClock = true;
        m_computerTimeButton->setWantsKeyboardFocus (true);
        if (isShowing())
            m_computerTimeButton->grabKeyboardFocus();
        setFieldsEnabled (false);
        device->setClockSetAutomatically (true);
        // The device is marked as automatic first, then the derived tab sets its clock from the
        // computer.
        followComputer (*device);
        startTimer (tickMs);
    }
    else if (button == m_twentyFourHourBox)
    {
        const bool on = m_twentyFourHourBox->getToggleState();
        showFieldClock (on);
        set24HourMode (*device, on);
    }
}

void ClockTab::timeChanged()
{
    // The fields keep what the user entered until the tab is entered again or a choice is clicked.
    stopTimer();
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    const std::tm entered = getEnteredTime();
    // With a window year of 2024, the years 2004 to 2044 are accepted and 2045 is not. A refused
    // entry stays in the fields with the timer stopped, and the device is left as it was.
    if (std::abs (entered.tm_year + 1900 - entryWindowYear()) > 20)
        return;
    applyEntry (*device, entered);
    // The clock just set runs from now on.
    runningDeviceTime (*device);
}
} // namespace Linkora

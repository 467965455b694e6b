/*
 * Adds the stars box, move reminders with their hours, the session light and the 24-hour box to
 * the customize tab it inherits. The constructor builds the controls once; deviceReady() and
 * enter() then fill them from the attached device, setting the buttons without notification so
 * that nothing is written back. User changes go the other way: buttonClicked() and timeChanged()
 * store them in the device's attributes at once. The two hour selectors are read and written as
 * one span, which ReminderHours turns into a mask and back. Clicks, tips and layout that are not
 * its own are passed on to TorvaneCustomizeTab.
 */
#include "OstrelCustomizeTab.h"
#include "ReminderHours.h"

#include "core/Language.h"
#include "core/Log.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/tabs/TabDevice.h"
#include "ui/toolkit/HourSelector.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTextEditor.h"
#include "ui/toolkit/VornTout.h"
#include "ui/toolkit/ThemeFonts.h"

namespace Linkora
{
static constexpr const char* kLogSource = "OstrelCustomizeTab";

namespace
{
// The ids keep the two on/off pairs apart: JUCE switches off the other radio buttons with the same
// id in the same parent, so one shared id would let the session light turn the reminders' choice
// off. buttonClicked() also tells its own radios by these ids.
constexpr int remindersGroup = 2, sessionLightGroup = 3;

// Only the hour matters to the selectors here, so the other fields stay zero.
std::tm hourOf (int hour)
{
    std::tm time {};
    time.tm_hour = hour;
    return time;
}

// The inverse of hourOf(): the selector's hour of day, 0 to 23, whichever form it is shown in.
int hourIn (const HourSelector& selector)
{
    std::tm time {};
    selector.getTime (time);
    return time.tm_hour;
}
} // namespace

OstrelCustomizeTab::OstrelCustomizeTab (const VornTheme* theme) : TorvaneCustomizeTab (theme)
{
    const juce::Colour colour (labelColour);
    m_displayStarsBox = addCheckBox (translate ("TorvaneCustomizeTab::display-stars"));
    m_twentyFourHourBox = addCheckBox (translate ("TimeTab::use-twenty-four-hour-time"));

    const auto remindersText = translate ("TorvaneCustomizeTab::move-reminders");
    m_moveRemindersLabel = addLabel ("move-reminders-label", remindersText, makeLabelFont (remindersText), colour);
    m_moveRemindersInfo = std::make_unique<VornInfoButton> ("move-reminders-info");
    m_moveRemindersInfo->addMouseListener (this, false);
    addAndMakeVisible (*m_moveRemindersInfo);
    m_remindersOnButton = addRadioButton (translate ("TorvaneCustomizeTab::reminders-on"), remindersGroup, true, 400);
    m_remindersOffButton = addRadioButton (translate ("TorvaneCustomizeTab::reminders-off"), remindersGroup, false, 400);
    m_remindersTooltip = makeTip ("OstrelCustomizeTab::tooltip-reminders");

    // The box has not been filled from a device yet, so this mode is provisional; enter() sets the
    // stored one.
    m_startHourSelector = std::make_unique<HourSelector> (theme, m_twentyFourHourBox->getToggleState());
    m_endHourSelector = std::make_unique<HourSelector> (theme, m_twentyFourHourBox->getToggleState());
    for (auto* selector : { m_startHourSelector.get(), m_endHourSelector.get() })
    {
        selector->addTimeListener (this);
        addAndMakeVisible (*selector);
        // Read and set once, so the selector shows its hour in its own form.
        std::tm time {};
        selector->getTime (time);
        selector->setTime (time);
    }

    const auto toText = translate ("OstrelCustomizeTab::reminders-to");
    const juce::Font toFont = VornFonts::fitFont (
        VornFonts::getFont (VornFonts::helveticaRoman, false, TabDevice::isJapanese() ? 12.0f : 16.0f), toText);
    m_toLabel = std::make_unique<juce::Label> ("to-label", toText);
    m_toLabel->setFont (toFont);
    m_toLabel->setJustificationType (juce::Justification::centred);
    m_toLabel->setColour (juce::Label::textColourId, juce::Colour (102, 102, 102));
    // With no border, the 8 pixels added to the text's width leave 4 on each side of the centred
    // word.
    m_toLabel->setBorderSize ({ 0, 0, 0, 0 });
    m_toLabel->setSize (toFont.getStringWidth (toText) + 8, ThemeFonts::oneLineLabelHeight (toFont, toText, 2));
    addAndMakeVisible (*m_toLabel);

    const auto lightText = translate ("OstrelCustomizeTab::session-light");
    m_sessionLightLabel = addLabel ("session-light-label", lightText, makeLabelFont (lightText), colour);
    m_sessionLightInfo = std::make_unique<VornInfoButton> ("session-light-info");
    m_sessionLightInfo->addMouseListener (this, false);
    addAndMakeVisible (*m_sessionLightInfo);
    m_sessionLightOnButton = addRadioButton (translate ("TorvaneCustomizeTab::reminders-on"), sessionLightGroup, true, 400);
    m_sessionLightOffButton = addRadioButton (translate ("TorvaneCustomizeTab::reminders-off"), sessionLightGroup, false, 400);
    m_sessionLightTooltip = makeTip ("OstrelCustomizeTab::tooltip-session-light");

    // JUCE visits lower numbers first, so the keyboard goes from the stars to the session light,
    // then to the reminders, their hours and the 24-hour box. A new control needs a number that
    // fits its place in this order.
    const std::pair<juce::Component*, int> focusOrder[] = {
        { m_displayStarsBox, 6 },           { m_sessionLightInfo.get(), 20 }, { m_sessionLightOnButton, 21 },
        { m_sessionLightOffButton, 22 },    { m_moveRemindersInfo.get(), 26 }, { m_remindersOnButton, 27 },
        { m_remindersOffButton, 28 },       { m_startHourSelector.get(), 29 }, { m_endHourSelector.get(), 30 },
        { m_twentyFourHourBox, 31 }
    };
    for (auto [component, order] : focusOrder)
    {
        component->setWantsKeyboardFocus (true);
        component->setExplicitFocusOrder (order);
    }

    layoutControls();
}

OstrelCustomizeTab::~OstrelCustomizeTab()
{
    // The tab is a listener of controls it owns, which are destroyed only after this body has run,
    // so it is taken off them while it is still whole.
    m_moveRemindersInfo->removeMouseListener (this);
    m_sessionLightInfo->removeMouseListener (this);
    m_startHourSelector->removeTimeListener (this);
    m_endHourSelector->removeTimeListener (this);
}

// Refreshes the controls from the device, after the base has done its own. With no device attached
// they keep what they show. The 24-hour mode is not read here but in enter().
void OstrelCustomizeTab::deviceReady()
{
    TorvaneCustomizeTab::deviceReady();
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;

    const auto loop = parseLoop (device->getAttributeAsString (Keys::displayLoop, {}));
    // Without notification, or filling the tab would run buttonClicked() as if the user had
    // clicked. Of each radio pair only the one to be on is set, as JUCE then turns off its
    // partner.
    m_displayStarsBox->setToggleState (loop.contains (starsStat), juce::dontSendNotification);
    (device->getAttributeAsBoolean (Keys::moveRemindersShow, false) ? m_remindersOnButton : m_remindersOffButton)
        ->setToggleState (true, juce::dontSendNotification);
    (device->getAttributeAsBoolean (Keys::sessionLight, false) ? m_sessionLightOnButton : m_sessionLightOffButton)
        ->setToggleState (true, juce::dontSendNotification);

    const juce::uint32 mask = device->getAttributeAsUInteger (Keys::moveRemindersHours, 0);
    // A mask the device does not have reads as 0, which shows as 0 to 0. A mask of 0xC0003F has
    // bits 22, 23 and 0 to 5 set and shows as 22 to 6.
    const auto [start, end] = ReminderHours::hoursOf (mask);
    LK_LOG (LogDebug, "move reminders read: bit-encoded=%x, start hour=%d, end hour=%d\n", (unsigned int) mask, start, end);
    m_startHourSelector->setTime (hourOf (start));
    m_endHourSelector->setTime (hourOf (end));
}

void OstrelCustomizeTab::enter()
{
    // JUCE gives keyboard focus only to a component that is on screen, so a tab entered while
    // hidden skips this.
    if (isShowing())
        m_bandNameEditor->grabKeyboardFocus();
    deviceReady();
    layoutControls();
    if (auto device = getScreenHost().getAttachedDevice())
    {
        m_reminders24Hour = device->getAttributeAsBoolean (Keys::moveReminders24Hour, false);
        m_twentyFourHourBox->setToggleState (m_reminders24Hour, juce::dontSendNotification);
        // deviceReady() has already set the hours, so from here only the form they are shown in
        // changes.
        m_startHourSelector->set24HourMode (m_reminders24Hour);
        m_endHourSelector->set24HourMode (m_reminders24Hour);
        // Laid out again because the "to" label and the end selector are placed from the start
        // selector's right edge, which the mode may move.
        layoutControls();
    }
}

// Nothing is saved here: the reminder and session-light values were stored when the user changed
// them.
void OstrelCustomizeTab::exit() { LK_LOG (LogDebug, "Entering  OstrelCustomizeTab::exit()\n"); }

// The stars box counts as part of the display loop, so the base can treat its click like those of
// its own loop boxes.
bool OstrelCustomizeTab::isLoopCheckBox (juce::Button* button) const
{
    return button == m_displayStarsBox || TorvaneCustomizeTab::isLoopCheckBox (button);
}

// Appends the stars' number to the base's text, so a ticked box adds ",6" at the end.
// deviceReady() looks for the same number in the parsed loop, so both must use starsStat.
juce::String OstrelCustomizeTab::getLoopText() const
{
    auto loop = TorvaneCustomizeTab::getLoopText();
    if (m_displayStarsBox->getToggleState())
        loop << "," << starsStat;
    return loop;
}

void OstrelCustomizeTab::buttonClicked (juce::Button* button)
{
    const bool ownRadio = button->getRadioGroupId() == remindersGroup || button->getRadioGroupId() == sessionLightGroup;
    // The stars box goes to the base too, since its state is stored as part of the display loop
    // and not in an attribute of its own.
    if (! ownRadio && button != m_twentyFourHourBox)
    {
        TorvaneCustomizeTab::buttonClicked (button);
        return;
    }
    // The radio turned off by the other's click is told too: only the one now on counts.
    if (ownRadio && ! button->getToggleState())
        return;
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;

    if (button == m_twentyFourHourBox)
    {
        m_reminders24Hour = m_twentyFourHourBox->getToggleState();
        device->setAttributeFromBoolean (Keys::moveReminders24Hour, m_reminders24Hour);
        for (auto* selector : { m_startHourSelector.get(), m_endHourSelector.get() })
        {
            // The hour is read before the mode changes and set again after it, so the selector
            // shows the same hour in the new form: 17 stays 17 but can read as 5 in the afternoon.
            std::tm time {};
            selector->getTime (time);
            selector->set24HourMode (m_reminders24Hour);
            selector->setTime (time);
        }
        layoutControls();
    }
    else if (button == m_remindersOnButton || button == m_remindersOffButton)
        device->setAttributeFromBoolean (Keys::moveRemindersShow, button == m_remindersOnButton);
    else if (button == m_sessionLightOnButton || button == m_sessionLightOffButton)
        device->setAttributeFromBoolean (Keys::sessionLight, button == m_sessionLightOnButton);
}

// Both hours are read whichever selector changed, because the device keeps the span as a single
// mask. With 9 and 17, bits 9 to 16 are set and 0x1FE00 is stored; with two equal hours the whole
// day, 0xFFFFFF, is stored.
void OstrelCustomizeTab::timeChanged()
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    const int start = hourIn (*m_startHourSelector), end = hourIn (*m_endHourSelector);
    const juce::uint32 mask = ReminderHours::maskOf (start, end);
    LK_LOG (LogDebug, "%s: start hour=%d, end hour=%d, bit-encoded=%x\n", "Linkora::OstrelCustomizeTab::timeChanged", start, end,
            (unsigned int) mask);
    device->setAttributeFromUInteger (Keys::moveRemindersHours, mask);
}

// Returns true once the icon is one of this tab's and its tip is shown; for other components the
// base's answer is passed on. hideTipFor() must know the same icons, or a tip would stay open.
bool OstrelCustomizeTab::showTipFor (juce::Component* info)
{
    if (info == m_moveRemindersInfo.get())
        showPopup (m_remindersTooltip.get(), info);
    else if (info == m_sessionLightInfo.get())
        showPopup (m_sessionLightTooltip.get(), info);
    else
        return TorvaneCustomizeTab::showTipFor (info);
    return true;
}

bool OstrelCustomizeTab::hideTipFor (juce::Component* info)
{
    if (info == m_moveRemindersInfo.get())
        hidePopup (m_remindersTooltip.get());
    else if (info == m_sessionLightInfo.get())
        hidePopup (m_sessionLightTooltip.get());
    else
        return TorvaneCustomizeTab::hideTipFor (info);
    return true;
}

// The base places its controls first, then this tab sets the positions of its own. It runs again
// after each change of hour mode, so it must depend only on the controls' current sizes.
void OstrelCustomizeTab::layoutControls()
{
    TorvaneCustomizeTab::layoutControls();
    if (m_sessionLightLabel == nullptr)
        return;  // the first band's layout, while the base builds its controls

    placeCentred (*m_sessionLightLabel, 415, 97);
    placeCentred (*m_sessionLightInfo, m_sessionLightLabel->getRight() + 4, 99);
    m_displayStarsBox->setTopLeftPosition (40, 182);
    m_moveRemindersLabel->setTopLeftPosition (40, 221);
    // Placed from the label's right edge, so the icon follows the text however long its
    // translation is.
    placeCentred (*m_moveRemindersInfo, m_moveRemindersLabel->getRight() + 4, m_moveRemindersLabel->getBounds().getCentreY() + 2);
    m_remindersOnButton->setTopLeftPosition (40, 255);
    m_remindersOffButton->setTopLeftPosition (40, 283);
    m_sessionLightOnButton->setTopLeftPosition (415, 119);
    m_sessionLightOffButton->setTopLeftPosition (415, 149);
    layoutRightHandStacked();
    // The row is built from left to right, each item starting 12 pixels after the one before it.
    // The order matters: placing the end selector before the label would use the label's old
    // position.
    m_startHourSelector->setTopLeftPosition (219, 255);
    placeCentred (*m_toLabel, m_startHourSelector->getRight() + 12, m_startHourSelector->getBounds().getCentreY());
    placeCentred (*m_endHourSelector, m_toLabel->getRight() + 12, m_toLabel->getBounds().getCentreY());
    m_twentyFourHourBox->setTopLeftPosition (219, 305);
}
} // namespace Linkora

/*
 * Builds a column of four radios with three lap editors, and keeps the radios, the enabled editors
 * and the device's lap mode in step. Two paths meet in radioSelected(): a click passes through
 * buttonClicked(), which also writes the mode, while deviceReady() sets the radio silently and
 * writes nothing back. The radios' toggle states are the only record of the choice here, so
 * whatever changes them must call updateEnabling() afterwards. enter() fills in a default
 * automatic lap where the device holds none.
 */
#include "KestrowLapsTab.h"
#include "core/Language.h"
#include "devices/AttributeKeys.h"
#include "models/WatchStatSettings.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/LapEditor.h"
#include "ui/toolkit/LapUnits.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
namespace
{
constexpr int left = 45, captionLeft = 48;

/** The default automatic lap: one kilometre or one mile, in the editor's stored form. */
constexpr juce::uint32 oneKilometre = 1000, oneMile = 1609;
} // namespace

// Lays the rows out from y 0 downwards, each placed from the bottom of the one before, so the
// order of creation matters. The radios are stored by Mode value, which lets a stored mode index
// them directly.
KestrowLapsTab::KestrowLapsTab (const VornTheme* theme) : LinkoraTab (theme, "laps")
{
    m_radios[off] = addRadioButton (translate ("KestrowLapsTab::off"), 1, false, 0);
    m_radios[off]->setTopLeftPosition (left, 0);
    addTip ("KestrowLapsTab::off-tip", *m_radios[off], -2);

    m_radios[manual] = addRadioButton (translate ("KestrowLapsTab::manual"), 1, false, 0);
    m_radios[manual]->setTopLeftPosition (left, m_radios[off]->getBottom() + 18);
    addTip ("KestrowLapsTab::manual-tip", *m_radios[manual], m_radios[manual]->getY() - 2);

    m_radios[automatic] = addRadioButton (translate ("KestrowLapsTab::auto"), 1, false, 0);
    m_radios[automatic]->setTopLeftPosition (left, m_radios[manual]->getBottom() + 18);
    auto* every = addCaption ("KestrowLapsTab::every", captionLeft, m_radios[automatic]->getBottom() + 1);

    const auto attachedDevice = [] { return getScreenHost().getAttachedDevice(); };
    m_autoEditor = std::make_unique<LapEditor> (theme, Keys::lapsAutoValue, 0, Keys::lapsAutoUnits, LapUnits::miles, attachedDevice);
    m_autoEditor->setTopLeftPosition (left, every->getBottom() - 7);
    // An automatic lap by time is shorter than the other laps: below eleven minutes.
    auto* autoEditor = m_autoEditor.get();
    // Adds a stricter limit in front of the editor's own check, for minutes only: 11 minutes is
    // refused here, while 10.5 minutes or 12 miles goes on to isValueAcceptable().
    m_autoEditor->getValueEditor().rangeChecker = [autoEditor] (double number) {
        if (autoEditor->getUnitsCombo().getSelectedItemIndex() == LapUnits::minutes && number >= maxAutoMinutes)
            return false;
        return autoEditor->isValueAcceptable (number);
    };
    addAndMakeVisible (*m_autoEditor);

    m_radios[intervals] = addRadioButton (translate ("KestrowLapsTab::intervals"), 1, false, 0);
    m_radios[intervals]->setTopLeftPosition (left, m_autoEditor->getBottom() + 22);
    auto* run = addCaption ("KestrowLapsTab::run", captionLeft, m_radios[intervals]->getBottom() + 1);
    m_runEditor = std::make_unique<LapEditor> (theme, Keys::lapsRunValue, 2, Keys::lapsRunUnits, LapUnits::minutes, attachedDevice);
    m_runEditor->setTopLeftPosition (left, run->getBottom() - 7);
    addAndMakeVisible (*m_runEditor);
    addCaption ("KestrowLapsTab::rest", m_runEditor->getRight() + 16, run->getY());
    m_restEditor = std::make_unique<LapEditor> (theme, Keys::lapsRestValue, 1, Keys::lapsRestUnits, LapUnits::minutes, attachedDevice);
    m_restEditor->setTopLeftPosition (m_runEditor->getRight() + 8, run->getBottom() - 7);
    addAndMakeVisible (*m_restEditor);

    // Centres the finished column by moving every child down half the height left below the run
    // editor: with a height of 400 and a bottom at 300, by 50. A child added after this loop would
    // miss the shift.
    const int down = (getHeight() - m_runEditor->getBottom()) / 2;
    for (auto* child : getChildren())
        child->setTopLeftPosition (child->getX(), child->getY() + down);
    updateEnabling();
}

KestrowLapsTab::~KestrowLapsTab() = default;

// Puts the tip to the right of its radio at the given y. The y counts only if the tip fits on that
// line; otherwise the position comes from the radio's bottom edge.
juce::Label* KestrowLapsTab::addTip (const char* key, VornRadioButton& radio, int y)
{
    const auto text = translate (key);
    auto* tip = addLabel (text, text, *getTheme().getSmallFont(), getTheme().getLabelColour());
    tip->setSize (tip->getWidth(), 27);
    tip->setTopLeftPosition (radio.getRight() + 3, y);
    // A tip too long for the line beside its radio goes under the radio's text.
    if (tip->getRight() > getWidth() - left)
        tip->setTopLeftPosition (73, radio.getBottom() - 7);
    return tip;
}

juce::Label* KestrowLapsTab::addCaption (const char* key, int x, int y)
{
    const auto text = translate (key);
    auto* caption = addLabel (text, text, *getTheme().getLabelFont(), getTheme().getLabelColour());
    caption->setSize (caption->getWidth(), 27);
    caption->setTopLeftPosition (x, y);
    return caption;
}

// Off is never tested but is what remains when no other radio is on.
KestrowLapsTab::Mode KestrowLapsTab::selectedMode() const
{
    for (auto mode : { manual, automatic, intervals })
        if (m_radios[mode]->getToggleState())
            return mode;
    return off;
}

void KestrowLapsTab::updateEnabling()
{
    const bool autoOn = m_radios[automatic]->getToggleState();
    const bool intervalsOn = m_radios[intervals]->getToggleState();
    m_autoEditor->getValueEditor().setEnabled (autoOn);
    m_autoEditor->getUnitsCombo().setEnabled (autoOn);
    for (auto* editor : { m_runEditor.get(), m_restEditor.get() })
    {
        editor->getValueEditor().setEnabled (intervalsOn);
        editor->getUnitsCombo().setEnabled (intervalsOn);
    }
}

// Enabling comes first because JUCE gives no keyboard focus to a disabled editor. The focus part
// is skipped while the tab is not on screen, as deviceReady() can call this at such a time.
void KestrowLapsTab::radioSelected (juce::Button& radio)
{
    updateEnabling();
    if (! isShowing())
        return;
    if (&radio == m_radios[automatic])
        m_autoEditor->getValueEditor().grabKeyboardFocus();
    else if (&radio == m_radios[intervals])
    {
        // Focus already inside the rest editor, its child components included, stays there instead
        // of jumping to the run value.
        if (! m_restEditor->hasKeyboardFocus (true))
            m_runEditor->getValueEditor().grabKeyboardFocus();
    }
    else
    {
        // The radio takes the focus for a moment so that no editor keeps it.
        radio.setWantsKeyboardFocus (true);
        // JUCE gives focus only to a component that wants it, so the flag has to be on during this
        // call.
        radio.grabKeyboardFocus();
        radio.setWantsKeyboardFocus (false);
    }
}

// Writes a default only when the stored lap value is 0 or absent: 1000 with kilometres for a
// metric device, otherwise 1609 with miles. Value and units are set together, before the editor
// reloads, so that it never shows one without the other. An existing lap is left alone.
void KestrowLapsTab::enter()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (! device || device->getAttributeAsUInteger (Keys::lapsAutoValue, 0) != 0)
        return;
    const bool metric = device->getAttributeAsBoolean (Keys::displayMetric, false);
    device->setAttributeFromUInteger (Keys::lapsAutoValue, metric ? oneKilometre : oneMile);
    device->setAttributeFromUInteger (Keys::lapsAutoUnits, metric ? (juce::uint32) LapUnits::kilometres : (juce::uint32) LapUnits::miles);
    m_autoEditor->updateFromDevice();
}

void KestrowLapsTab::deviceReady()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (! device)
        return;
    const auto mode = device->getAttributeAsUInteger (Keys::lapsMode, off);
    // The check also guards the array index: a stored mode above 3 leaves the radios as they are.
    if (mode <= intervals)
    {
        // No notification, so loading does not run buttonClicked() and write to the device;
        // radioSelected() is therefore called by hand.
        m_radios[mode]->setToggleState (true, juce::dontSendNotification);
        radioSelected (*m_radios[mode]);
    }
    for (auto* editor : { m_autoEditor.get(), m_runEditor.get(), m_restEditor.get() })
        editor->updateFromDevice();
}

void KestrowLapsTab::buttonClicked (juce::Button* button)
{
    if (std::find (std::begin (m_radios), std::end (m_radios), button) == std::end (m_radios))
        return;
    // A click on a radio tells the radio it turns off as well, before the new one is on:
    // only the radio now on is a choice, so a change of mode writes once, from the mode that was on.
    if (! button->getToggleState())
        return;
    radioSelected (*button);
    const auto device = getScreenHost().getAttachedDevice();
    if (! device)
        return;
    // Must be read before the new mode is written, or the change could not be seen.
    const auto before = device->getAttributeAsUInteger (Keys::lapsMode, off);
    const auto now = selectedMode();
    device->setAttributeFromUInteger (Keys::lapsMode, (juce::uint32) now);

    // With automatic laps or intervals the lap display takes the favourite's place, so the
    // favourite joins the loop to stay within reach.
    const bool becameTimed = (before == off || before == manual) && (now == automatic || now == intervals);
    // Manual to intervals counts as a change; automatic to intervals does not, nor does a second
    // click on the same radio.
    auto* watch = device != nullptr ? WatchStatSettings::of (*device) : nullptr;
    if (! becameTimed || watch == nullptr)
        return;
    const auto favourite = device->getAttributeAsUInteger (Keys::workoutStat, 0);
    auto loop = watch->getWorkoutLoop();
    // The size test must stand before the lookup, as the favourite's code is the index. With
    // favourite 3 and loop[3] unset, only that flag is added and the rest of the loop is written
    // back unchanged; a favourite already in the loop causes no write.
    if (favourite < (juce::uint32) WatchStatSettings::workoutLoopSize && ! loop[favourite])
    {
        loop[favourite] = true;
        watch->setWorkoutLoop (loop);
    }
}
} // namespace Linkora

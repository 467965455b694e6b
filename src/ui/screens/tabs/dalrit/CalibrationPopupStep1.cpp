/*
 * Runs the calibration of one sensor in a single modal box. The constructor puts the sensor, run
 * or walk, and workout into the calibration manager, builds the controls and fills them through
 * refreshFromWorkout. Changing the unit or the run writes to the workout or the manager and
 * refreshes again, and each refresh ends in layoutControls, which also sizes the box. Apply hands
 * the typed text to CalibrationChoice: an accepted distance ends the box, a refused one keeps it
 * open with a message. When the constructor finds nothing to calibrate, runModal returns at once
 * without showing the box.
 */
#include "CalibrationPopupStep1.h"
#include "CalibrationChoice.h"
#include "ui/toolkit/WrappedText.h"
#include "ScreenPlaces.h"
#include "WorkoutChoices.h"

#include "core/Language.h"
#include "core/Log.h"
#include "devices/Emped.h"
#include "models/CalibrateManager.h"
#include "ui/screens/Help.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
static constexpr const char* kLogSource = "CalibrationPopups";

namespace
{
constexpr int left = 30;
constexpr int top = 37;
constexpr int runsChooserWidth = 250;

const VornTheme* windowTheme() { return getScreenHost().getTheme(); }
} // namespace

CalibrationPopupStep1::CalibrationPopupStep1 (juce::Component* owner)
    : ModalBox (translate ("ButtonText::LEARN MORE"), translate ("ButtonText::CANCEL"), translate ("ButtonText::APPLY"), owner, true)
{
    auto& manager = CalibrateManager::getInstance();
    // The choice is kept in the manager and not in the box, because CalibrationChoice reads it
    // from there for the header, the check and apply.
    manager.setSelectedSensorIndex (manager.getFirstSensorToCalibrate());
    const auto* sensor = manager.getSelectedSensor();
    if (sensor == nullptr)
    {
        LK_LOG (LogError, "Failed to get an emped that pops up calibration?\n");
        m_nothingToCalibrate = true;
    }

    // A run, unless a run already calibrates the sensor: then a walk.
    const int runs = sensor != nullptr ? sensor->getNumRuns() : 0;
    // With three runs and none calibrated, a run is chosen and the chooser offered; with a single
    // run, that run is taken without a chooser. With no runs, or once a run has calibrated the
    // sensor, it is a walk.
    const bool runCalibrated = sensor != nullptr && sensor->getFirstValidRunIndex() >= 0;
    const bool run = runs >= 1 && ! runCalibrated;
    const bool offerRuns = runs > 1 && ! runCalibrated;
    manager.setRunChosen (run);
    manager.setSelectedWorkoutIndex (0);
    // A walk is also the fallback when there are no runs, so the list it would come from may be
    // empty. Index 0 would then name no workout, and the box must not open.
    if (sensor != nullptr && (run ? sensor->getNumRuns() : sensor->getNumWalks()) == 0)
    {
        LK_LOG (LogError, "Failed to get a selected workout");
        m_nothingToCalibrate = true;
    }

    const int textWidth = getWidth() - 2 * left;
    // The miles wording is a stand-by until refreshFromWorkout fills in the workout's own unit and
    // distance. The zero height is fitted in layoutControls, which also makes the header and the
    // instruction visible.
    m_header = std::make_unique<WrappedText> (translate (getMeasuredHeaderKey (run, CalibrateManager::miles)),
                                              *ThemeFonts::shared (ThemeFonts::Shared::gothamBold16), VornLookAndFeel::colourTextGrey);
    m_header->setBounds (left, top, textWidth, 0);
    addChildComponent (*m_header);

    m_instruction = std::make_unique<WrappedText> (translate ("CalibrationPopupStep1::instruction-to-user-under-page-header"),
                                                   *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14a), VornLookAndFeel::colourTextGrey);
    m_instruction->setBounds (left, top, textWidth, 0);
    addChildComponent (*m_instruction);

    // Label and chooser are made together or not at all, so a test of m_runsChooser elsewhere
    // covers both.
    if (offerRuns)
    {
        const auto smallFont = *ThemeFonts::shared (ThemeFonts::Shared::gothamMedium11);
        const auto text = translate ("CalibrationPopupStep1::recent-runs-heading-over-dropdown");
        m_runsLabel = std::make_unique<juce::Label> ("recentRuns-label", text);
        m_runsLabel->setBorderSize ({ 0, 0, 0, 0 });
        m_runsLabel->setFont (smallFont);
        m_runsLabel->setColour (juce::Label::textColourId, VornLookAndFeel::colourTextGrey);
        m_runsLabel->setSize (smallFont.getStringWidth (text), ThemeFonts::oneLineLabelHeight (smallFont, text, 2));
        addAndMakeVisible (*m_runsLabel);

        m_runsChooser = std::make_unique<juce::ComboBox> ("calibrationpopupstep-1-runs-combo");
        m_runsChooser->setEditableText (false);
        m_runsChooser->setJustificationType (juce::Justification::centredLeft);
        m_runsChooser->setSize (runsChooserWidth, WorkoutChoices::chooserHeight);
        m_runsChooser->setWantsKeyboardFocus (false);
        m_runsChooser->addListener (this);
        addAndMakeVisible (*m_runsChooser);
    }

    m_distanceEntry = WorkoutChoices::makeDistanceEntry (themeOrDefault (windowTheme()), "calibration-popup-distance-entry",
                                                         this);
    // Clicks in the entry are reported to this box too, so that mouseDown can enable the apply
    // button.
    m_distanceEntry->addMouseListener (this, false);
    addAndMakeVisible (*m_distanceEntry);

    m_unitChooser = WorkoutChoices::makeUnitChooser ("calibraion-popup-distance-units-combo", this);
    addAndMakeVisible (*m_unitChooser);

    m_message = std::make_unique<WrappedText> ("This string will be replaced dynamically",
                                               *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14a), VornLookAndFeel::colourTextRed);
    m_message->setBounds (left, 0, textWidth, 0);
    addChildComponent (*m_message);

    // Comes last because it uses the header, entry, unit chooser and message without null checks.
    refreshFromWorkout (true);
}

CalibrationPopupStep1::~CalibrationPopupStep1()
{
    m_distanceEntry->removeMouseListener (this);
    m_distanceEntry->removeListener (this);
    m_unitChooser->removeListener (this);
    if (m_runsChooser != nullptr)
        m_runsChooser->removeListener (this);
}

// Each key is looked up exactly as spelled. Its placeholder has to agree with measuredSentence,
// which looks for "%.0f" in metres and "%.2f" otherwise. An unnamed unit takes the mile wording,
// just as milesPerUnit counts it as miles.
const char* CalibrationPopupStep1::getMeasuredHeaderKey (bool run, int unit)
{
    switch (unit)
    {
        case CalibrateManager::kilometres:
            return run ? "CalibrationPopupStep1::your-sensor-measured-a-_-kilometer-run: km: %.2f"
                       : "CalibrationPopupStep1::your-sensor-measured-a-_-kilometer-walk km: %.2f";
        case CalibrateManager::metres:
            return run ? "CalibrationPopupStep1::your-sensor-measured-a-_-meter-run: meters: %.0f"
                       : "CalibrationPopupStep1::your-sensor-measured-a-_meter-walk: meters: %.0f";
        default:
            return run ? "CalibrationPopupStep1::your-sensor-measured-a-_-mile-run: mi: %.2f"
                       : "CalibrationPopupStep1::your-sensor-measured-a-_-mile-walk mi: %.2f";
    }
}

int CalibrationPopupStep1::runModal()
{
    // The same result as endWithNothingToCalibrate gives, so a caller sees one answer whether the
    // workout was absent from the start or vanished while the box was open.
    if (m_nothingToCalibrate)
        return ModalResult::otherButton;
    return ModalBox::runModal();
}

void CalibrationPopupStep1::visibilityChanged()
{
    if (isShowing())
        ScreenPlaces::log ("calibration box", { { "entry", m_distanceEntry.get() }, { "units", m_unitChooser.get() },
                                                { "runs", m_runsChooser.get() }, { "apply", getRightButton() },
                                                { "cancel", getMiddleButton() }, { "learn-more", getLeftButton() } });
}

//==============================================================================
void CalibrationPopupStep1::refreshFromWorkout (bool resetEntry)
{
    // Without a workout the header, entry and unit keep what they last showed, while the layout
    // below still runs.
    if (const auto* workout = CalibrationChoice::getWorkout())
    {
        const auto& manager = CalibrateManager::getInstance();
        m_header->setText (CalibrationChoice::measuredSentence (getMeasuredHeaderKey (manager.isRunChosen(), workout->getUnits()),
                                                                *workout));
        const auto entry = CalibrationChoice::entryText (*workout);
        // On a unit change, text the user has not touched follows the new unit, and typed text
        // stays. An untouched 5.00 in kilometres becomes 5000 in metres, but a typed 5.20 remains
        // 5.20 and is then read as metres.
        if (resetEntry || m_distanceEntry->getText() == m_lastEntryText)
            m_distanceEntry->setText (entry, true);
        m_distanceEntry->setHighlightedRegion (0, m_distanceEntry->getText().length());
        if (isShowing())
            m_distanceEntry->grabKeyboardFocus();
        // Remembered after the comparison above, which needs the previous filled-in text.
        m_lastEntryText = entry;
        // Set silently, since a notification would lead back through comboBoxChanged into another
        // refresh. After a unit change the chooser already shows the user's pick.
        if (resetEntry)
            m_unitChooser->setSelectedItemIndex (CalibrationDistance::chooserIndexOfUnit (workout->getUnits()),
                                                 juce::dontSendNotification);
    }
    // A message on show may no longer hold for the new unit or workout, so the text is checked
    // again, which rewrites or hides it.
    if (m_message->isVisible())
        showDistanceMessage();

    auto& manager = CalibrateManager::getInstance();
    manager.setSelectedSensorIndex (manager.getFirstSensorToCalibrate());
    if (m_runsChooser != nullptr)
        WorkoutChoices::fill (manager.getSelectedSensor(), m_runsChooser.get(), nullptr);
    // Comes after the texts are set, because the heights of the header and the message depend on
    // them.
    layoutControls();
}

void CalibrationPopupStep1::layoutControls()
{
    const auto& manager = CalibrateManager::getInstance();
    // Width first, then position: the wrapped height decides where everything below starts, so the
    // controls are placed from top to bottom.
    m_header->setWidthAndFitHeight (getWidth() - 2 * left);
    m_header->setTopLeftPosition (left, top);
    m_instruction->setWidthAndFitHeight (getWidth() - 2 * left);
    m_instruction->setTopLeftPosition (left, m_header->getBottom() + 9);
    m_header->setVisible (true);
    m_instruction->setVisible (true);

    int y = m_instruction->getBottom() + 23;
    if (m_runsChooser != nullptr)
    {
        m_runsLabel->setTopLeftPosition (left, y);
        m_runsChooser->setTopLeftPosition (left, m_runsLabel->getBottom() + 2);
        // Restores the manager's choice after the list was filled again. It must stay silent:
        // comboBoxChanged refreshes, and the refresh comes back here.
        if (manager.isRunChosen())
            m_runsChooser->setSelectedItemIndex (manager.getSelectedWorkoutIndex(), juce::dontSendNotification);
        y = m_runsChooser->getBottom() + 13;
    }
    m_distanceEntry->setTopLeftPosition (left, y);
    m_unitChooser->setTopLeftPosition (m_distanceEntry->getRight() + 10, y);
    // Stretches the unit chooser to end flush with the runs chooser, whose right edge is 30 + 250
    // = 280. With an entry 100 wide it starts at 140 and becomes 140 wide.
    if (m_runsChooser != nullptr && m_runsChooser->isVisible())
        m_unitChooser->setSize (m_runsChooser->getRight() - m_unitChooser->getX(), WorkoutChoices::chooserHeight);
    m_message->setWidthAndFitHeight (getWidth() - 2 * left);
    // Below the taller of the entry and the chooser, so the chooser's border never runs
    // through the message.
    const int entryBottom = juce::jmax (m_distanceEntry->getBottom(), m_unitChooser->getBottom());
    m_message->setTopLeftPosition (left, entryBottom + 4);

    // A hidden message takes no room. With the entry's bottom at 200 the buttons' area begins at
    // 226; a visible message starts at 204 and pushes that area down by its own height and the gap
    // of 4.
    const int contentBottom = m_message->isVisible() ? m_message->getBottom() : entryBottom;
    setSize (getWidth(), contentBottom + 26 + getButtonHeight() + getButtonBottomMargin());
}

void CalibrationPopupStep1::showDistanceMessage()
{
    // check would refuse with an empty message here, and a blank line would be shown.
    if (CalibrationChoice::getWorkout() == nullptr)
        return;
    const auto verdict = CalibrationChoice::check (m_distanceEntry->getText());
    m_message->setText (verdict.message);
    m_message->setVisible (! verdict.accepted);
    // Changes the message's height, so callers run layoutControls afterwards to move the message
    // and resize the box.
    m_message->fitHeight();
}

void CalibrationPopupStep1::endWithNothingToCalibrate (const char* why)
{
    LK_LOG (LogWarning, "calibration box ends: %s\n", why);
    exitModalState (ModalResult::otherButton);
}

void CalibrationPopupStep1::apply()
{
    // The choice is looked up again inside this call, so a sensor or workout that went away while
    // the box was open ends it here instead of being used.
    switch (CalibrationChoice::apply (m_distanceEntry->getText()))
    {
        case CalibrationChoice::Outcome::nothingChosen:
            endWithNothingToCalibrate ("the sensor or its workout is gone");
            return;
        case CalibrationChoice::Outcome::applied:
            // Ended before it is hidden: a modal box hidden first would end with 0.
            exitModalState (ModalResult::rightmostButton);
            setVisible (false);
            return;
        case CalibrationChoice::Outcome::refused:
            showDistanceMessage();
            // The message may have just appeared or changed its height, so the box has to grow
            // before the user types again.
            layoutControls();
            m_distanceEntry->setHighlightedRegion (0, m_distanceEntry->getText().length());
            if (isShowing())
                m_distanceEntry->grabKeyboardFocus();
            getLookAndFeel().playAlertSound();
            return;
    }
}

//==============================================================================
void CalibrationPopupStep1::buttonClicked (juce::Button* button)
{
    // The null tests matter because a box may lack a button: a null argument would otherwise match
    // a null left or right button.
    if (button != nullptr && button == getLeftButton())
        Help::launch ("learnMoreAboutCalibration");
    else if (button != nullptr && button == getRightButton())
        apply();
    else
        ModalBox::buttonClicked (button);
}

void CalibrationPopupStep1::comboBoxChanged (juce::ComboBox* chooser)
{
    auto& manager = CalibrateManager::getInstance();
    if (chooser == m_unitChooser.get())
    {
        auto* workout = CalibrationChoice::getWorkout();
        const int index = m_unitChooser->getSelectedItemIndex();
        // The chooser's index is used directly as the unit, the counterpart of chooserIndexOfUnit.
        // An index of -1, when nothing is selected, leaves the workout's unit alone.
        if (workout != nullptr && index >= 0 && index <= 2)
            workout->setUnits (index);
        refreshFromWorkout (false);
    }
    else if (chooser != nullptr && chooser == m_runsChooser.get())
    {
        // This chooser exists only when runs were offered, so a pick in it means a run. The
        // refresh then resets the entry and the unit, because the new run brings its own and text
        // typed for the previous one no longer applies.
        manager.setRunChosen (true);
        manager.setSelectedWorkoutIndex (m_runsChooser->getSelectedItemIndex());
        refreshFromWorkout (true);
    }
}

void CalibrationPopupStep1::textEditorTextChanged (VornTextEditor& editor)
{
    // Text equal to the last filled-in distance does not enable the button here; a click in the
    // entry does so whatever the text.
    if (editor.getText() != m_lastEntryText && getRightButton() != nullptr)
        getRightButton()->setEnabled (true);
}

void CalibrationPopupStep1::mouseDown (const juce::MouseEvent& e)
{
    // The event component tells a click in the entry, reported through the listener added in the
    // constructor, from one on the box itself, which the base class handles.
    if (e.eventComponent == m_distanceEntry.get() && getRightButton() != nullptr)
        getRightButton()->setEnabled (true);
    else
        ModalBox::mouseDown (e);
}
} // namespace Linkora

/*
 * Takes the real distance of the workout picked in the step before and hands the typed text to
 * CalibrationChoice, which finds the workout, judges the text and applies it. Entering the step
 * clears an earlier refusal, sets the unit chooser and runs the same refresh that a later unit
 * change runs, rewriting the measured sentence, the entry and the layout. APPLY and the return key
 * share one path, whose outcome either leaves for the first step or shows why the distance was
 * refused. The workout is asked for afresh at each use instead of being kept, so each user of it
 * has to cope with none.
 */
#include "CalibrationStep2Tab.h"
#include "CalibrateTab.h"
#include "CalibrationChoice.h"
#include "ui/toolkit/WrappedText.h"
#include "ScreenPlaces.h"
#include "WorkoutChoices.h"

#include "core/Language.h"
#include "core/Log.h"
#include "devices/EmpedWorkout.h"
#include "models/CalibrateManager.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
static constexpr const char* kLogSource = "CalibrationStep2Tab";

namespace
{
constexpr int headerTop = 90;
// These two bound the side margin that layoutControls() works out from the room left beside the
// entry and the chooser.
constexpr int leastMargin = 22;
constexpr int mostMargin = 63;
} // namespace

CalibrationStep2Tab::CalibrationStep2Tab (CalibrateTab& owner, int width, int height, const VornTheme* theme)
    : CalibrateSubTab (owner, width, height, theme, "calibration-step-2")
{
    const auto& themed = getTheme();
    const auto headingFont = *themed.getHeadingFont();
    // No workout is known while the tab is built, so the mile run's sentence stands in, with no
    // distance put into it, until refreshFromWorkout() sets the real one.
    const auto headerText = translate (getMeasuredHeaderKey (true, CalibrateManager::miles));
    m_header = std::make_unique<WrappedText> (headerText, headingFont, themed.getHeadingColour());
    m_header->setWidthAndFitHeight (headingFont.getStringWidth (headerText));
    addAndMakeVisible (*m_header);

    m_instruction = std::make_unique<WrappedText> (translate ("CalibrationStep1Tab::fine-tune-your-sensor-instruction"),
                                                   *themed.getBodyFont(), themed.getBodyTextColour());
    addAndMakeVisible (*m_instruction);

    m_distanceEntry = WorkoutChoices::makeDistanceEntry (themed, "calibration-distance-entry", this);
    addAndMakeVisible (*m_distanceEntry);

    m_unitChooser = WorkoutChoices::makeUnitChooser ("distance-units-combo", this);
    addAndMakeVisible (*m_unitChooser);

    // A refusal reads at the size of the instruction above it: in the label font it stood
    // under 10 pixels, red on the tab.
    m_message = std::make_unique<WrappedText> ("This string will be replaced dynamically",
                                               *themed.getBodyFont(), themed.getMessageColour());
    // Added without being made visible; showDistanceMessage() shows it when a distance is refused.
    addChildComponent (*m_message);

    m_applyButton = std::make_unique<VornSmallButton> (translate ("ButtonText::APPLY"));
    m_applyButton->setTopRightPosition (width - 11, height - m_applyButton->getHeight() - 11);
    m_applyButton->addListener (this);
    addAndMakeVisible (*m_applyButton);

    m_backButton = std::make_unique<VornSmallButton> (translate ("ButtonText::BACK"));
    // Placed from APPLY's left edge, so APPLY must have its position first.
    m_backButton->setTopRightPosition (m_applyButton->getX() - 8, m_applyButton->getY());
    m_backButton->addListener (this);
    addAndMakeVisible (*m_backButton);

    layoutControls();
}

CalibrationStep2Tab::~CalibrationStep2Tab()
{
    // The widgets are members and still exist while this body runs, so the listener can be taken
    // off both here.
    m_unitChooser->removeListener (this);
    m_distanceEntry->removeListener (this);
}

juce::Button& CalibrationStep2Tab::getApplyButton() const { return *m_applyButton; }
juce::Button& CalibrationStep2Tab::getBackButton() const { return *m_backButton; }

// The result is both a lookup key and a number format: two decimals for kilometres and miles, none
// for metres. The keys differ in punctuation, so they cannot be put together from parts and must
// keep their exact spelling. A unit that is neither kilometres nor metres gets the mile sentence.
const char* CalibrationStep2Tab::getMeasuredHeaderKey (bool run, int unit)
{
    switch (unit)
    {
        case CalibrateManager::kilometres:
            return run ? "CalibrationStep2Tab::your-sensor-measured-a-_-kilometer-run: km: %.2f"
                       : "CalibrationStep2Tab::your-sensor-measured-a-_-kilometer-walk km: %.2f";
        case CalibrateManager::metres:
            return run ? "CalibrationStep2Tab::your-sensor-measured-a-_-meter-run: meters: %.0f"
                       : "CalibrationStep2Tab::your-sensor-measured-a-_meter-walk: meters: %.0f";
        default:
            return run ? "CalibrationStep2Tab::your-sensor-measured-a-_-mile-run: mi: %.2f"
                       : "CalibrationStep2Tab::your-sensor-measured-a-_-mile-walk mi: %.2f";
    }
}

//==============================================================================
void CalibrationStep2Tab::enterStep()
{
    const auto* workout = CalibrationChoice::getWorkout();
    m_message->setVisible (false);
    // Must be cleared before the refresh below, which would otherwise check the new entry and
    // could show a message before anything was applied.
    m_distanceRefused = false;
    if (workout == nullptr)
    {
        getOwner().showStep (0);
        return;
    }
    // Set silently, since a notification would run comboBoxChanged(), which writes the unit to the
    // workout and refreshes a second time.
    m_unitChooser->setSelectedItemIndex (CalibrationDistance::chooserIndexOfUnit (workout->getUnits()),
                                         juce::dontSendNotification);
    refreshFromWorkout (true);
}

void CalibrationStep2Tab::refreshFromWorkout (bool resetEntry)
{
    if (const auto* workout = CalibrationChoice::getWorkout())
    {
        const auto& manager = CalibrateManager::getInstance();
        const auto header = CalibrationChoice::measuredSentence (getMeasuredHeaderKey (manager.isRunChosen(), workout->getUnits()),
                                                                 *workout);
        LK_LOG (LogDebug, "HEADER TEXT = %s \n", header.toRawUTF8());
        m_header->setText (header);
        m_header->fitHeight();

        // A distance the user typed stays; one the step put there follows the unit.
        const auto entry = CalibrationChoice::entryText (*workout);
        // Text equal to what the step last wrote counts as untouched. If the step wrote 3.11 and
        // the user changes the unit, the entry is replaced by the new unit's text; if the user had
        // typed 3.2, it differs and stays.
        if (resetEntry || m_distanceEntry->getText() == m_lastEntryText)
            m_distanceEntry->setText (entry, true);
        m_distanceEntry->setHighlightedRegion (0, m_distanceEntry->getText().length());
        // JUCE expects a component to be on screen when it is asked to take the keyboard focus.
        if (isShowing())
            m_distanceEntry->grabKeyboardFocus();
        // Remembered even when typed text was kept, so the next comparison is against the text of
        // the unit shown now.
        m_lastEntryText = entry;
    }
    // After a refusal the same text is judged again in the new unit, which may change the message
    // or hide it. The flag stays set until the step is entered again, so later unit changes check
    // too.
    if (m_distanceRefused)
        showDistanceMessage();
    layoutControls();
}

void CalibrationStep2Tab::layoutControls()
{
    // Both start at the left edge so that the chooser's right edge equals the width of the whole
    // row; their final places follow once the texts above have their heights.
    m_distanceEntry->setTopLeftPosition (0, 0);
    m_unitChooser->setTopLeftPosition (m_distanceEntry->getRight() + 8, 0);
    // Half the room left over, kept within the bounds: in a tab 400 wide, a row ending at 300
    // gives 50, while one ending at 380 would give 10 and is raised to 22.
    m_margin = juce::jlimit (leastMargin, mostMargin, (getWidth() - m_unitChooser->getRight()) / 2);

    // Widths come before positions, because wrapping decides the heights and each control below
    // hangs from the bottom of the one above.
    m_header->setWidthAndFitHeight (getWidth() - m_margin);
    m_instruction->setWidthAndFitHeight (getWidth() - 2 * m_margin);
    m_message->setWidthAndFitHeight (getWidth() - 2 * m_margin);

    m_header->setTopLeftPosition (m_margin, headerTop);
    m_instruction->setTopLeftPosition (m_margin, m_header->getBottom() + 9);
    m_distanceEntry->setTopLeftPosition (m_margin, m_instruction->getBottom() + 23);
    m_unitChooser->setTopLeftPosition (m_distanceEntry->getRight() + 8, m_distanceEntry->getY());
    // Below the taller of the two, so the chooser's border never runs through the message.
    m_message->setTopLeftPosition (m_margin, juce::jmax (m_distanceEntry->getBottom(), m_unitChooser->getBottom()) + 4);
}

void CalibrationStep2Tab::showDistanceMessage()
{
    if (CalibrationChoice::getWorkout() == nullptr)
        return;
    const auto verdict = CalibrationChoice::check (m_distanceEntry->getText());
    if (verdict.accepted)
    {
        m_message->setVisible (false);
        return;
    }
    m_message->setText (verdict.message);
    m_message->fitHeight();
    m_message->setVisible (true);
    m_message->repaint();
}

void CalibrationStep2Tab::apply()
{
    switch (CalibrationChoice::apply (m_distanceEntry->getText()))
    {
        case CalibrationChoice::Outcome::nothingChosen:
            return;
        case CalibrationChoice::Outcome::applied:
            getOwner().showFirstStep();
            return;
        case CalibrationChoice::Outcome::refused:
            showDistanceMessage();
            // The whole text is selected so that the next key typed replaces it.
            m_distanceEntry->setHighlightedRegion (0, m_distanceEntry->getText().length());
            if (isShowing())
                m_distanceEntry->grabKeyboardFocus();
            // Makes refreshFromWorkout() judge the entry again when the unit changes.
            m_distanceRefused = true;
            getLookAndFeel().playAlertSound();
            return;
    }
}

void CalibrationStep2Tab::logPlaces() const
{
    ScreenPlaces::log ("calibration step 2", { { "entry", m_distanceEntry.get() }, { "units", m_unitChooser.get() },
                                               { "apply", m_applyButton.get() }, { "back", m_backButton.get() } });
}

//==============================================================================
void CalibrationStep2Tab::buttonClicked (juce::Button* button)
{
    if (button == m_applyButton.get())
        apply();
    else if (button == m_backButton.get())
        getOwner().showStep (0);
}

void CalibrationStep2Tab::comboBoxChanged (juce::ComboBox* chooser)
{
    if (chooser != m_unitChooser.get())
        return;
    auto* workout = CalibrationChoice::getWorkout();
    if (workout == nullptr)
        return;
    const int index = m_unitChooser->getSelectedItemIndex();
    // With no row selected the index is -1 and the workout keeps its unit; the refresh below still
    // runs.
    if (index >= 0 && index <= 2)
        workout->setUnits (index);
    refreshFromWorkout (false);
}
} // namespace Linkora

/*
 * Lets the user pick a sensor and one of its runs or walks, and records the picks in the shared
 * CalibrateManager before NEXT moves the owner on to step 1. The constructor only builds the
 * widgets; enter() decides which of them show, finds the margin and lays the column out, so it has
 * to run once a device is attached. A change of sensor refills both workout lists, and a pick in
 * one list clears the other. The sensor list's last entry is no sensor but opens the rename box,
 * after which the selection returns to a sensor.
 */
#include "CalibrationStep1Tab.h"
#include "CalibrateTab.h"
#include "CalibrationDistance.h"
#include "CalibrationRenameASensorPopup.h"
#include "ui/toolkit/WrappedText.h"
#include "ScreenPlaces.h"
#include "WorkoutChoices.h"

#include "core/Language.h"
#include "core/VornLocale.h"
#include "models/CalibrateManager.h"
#include "ui/screens/Help.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
namespace
{
constexpr int headerTop = 36;
constexpr int headerSideRoom = 44;
constexpr float headerMinHeight = 19.0f;
constexpr int leastMargin = 22;
constexpr int mostMargin = 63;
constexpr int japaneseNoteExtra = 50;
// A deep green: on the light screen no picture behind it could make the earlier light green
// readable (1.9:1); this one reads at 5.5:1.
// Darker than the green of (0, 122, 51) and the brown of (147, 80, 13), which read at 3.8:1
// and 3.2:1 as small text on white.
const juce::Colour calibratedGreen (0, 92, 38);
const juce::Colour uncalibratedOrange (100, 50, 0);

// Registers the listener but leaves adding the chooser to the tab, and showing it, to the caller.
// Each chooser made here has to be taken off the listener again in the destructor.
std::unique_ptr<juce::ComboBox> makeChooser (const juce::String& name, juce::ComboBox::Listener& listener, int width)
{
    auto chooser = std::make_unique<juce::ComboBox> (name);
    chooser->setEditableText (false);
    chooser->setJustificationType (juce::Justification::centredLeft);
    chooser->addListener (&listener);
    chooser->setSize (width, WorkoutChoices::chooserHeight);
    chooser->setWantsKeyboardFocus (false);
    return chooser;
}
} // namespace

CalibrationStep1Tab::CalibrationStep1Tab (CalibrateTab& owner, int width, int height, const VornTheme* theme)
    : CalibrateSubTab (owner, width, height, theme, "calibration-step-1")
{
    const auto headerText = translate ("CalibrationStep1Tab::calibrate-to-improve-accuracy-header");
    const auto& themed = getTheme();
    // A copy, because shrinkToFit() changes the font it is given and the theme's own heading font
    // must stay as it is.
    auto headerFont = *themed.getHeadingFont();
    VornFonts::shrinkToFit (headerFont, headerText, 0.0f, (float) (width - headerSideRoom), headerMinHeight);
    m_header = addLabel ("header-label", headerText, headerFont, themed.getHeadingColour());
    m_header->setTopLeftPosition (m_margin, headerTop);

    m_instruction = std::make_unique<WrappedText> (translate ("CalibrationStep1Tab::calibrate-to-improve-accuracy-instruction"),
                                                   *themed.getBodyFont(), themed.getBodyTextColour());
    m_instruction->setTopLeftPosition (m_margin, m_header->getBottom() + 9);
    m_instruction->setWidthAndFitHeight (m_header->getWidth());
    addAndMakeVisible (*m_instruction);

    m_nextButton = std::make_unique<VornSmallButton> (translate ("ButtonText::NEXT"));
    // LEARN MORE takes its height on the tab from this button, so NEXT is placed first.
    m_nextButton->setTopRightPosition (width - 11, height - m_nextButton->getHeight() - 1);
    m_nextButton->addListener (this);
    addAndMakeVisible (*m_nextButton);

    m_learnMoreButton = std::make_unique<VornSmallButton> (translate ("ButtonText::LEARN MORE"));
    m_learnMoreButton->setTopLeftPosition (0, m_nextButton->getY());
    m_learnMoreButton->addListener (this);
    addAndMakeVisible (*m_learnMoreButton);

    const int choosers = chooserWidth();
    const auto smallFont = *ThemeFonts::shared (ThemeFonts::Shared::gothamMedium11);
    const auto labelFont = *themed.getLabelFont();
    const auto labelColour = themed.getLabelColour();

    // The choosers start hidden: which of them apply is known only when enter() sees the attached
    // device.
    m_sensorChooser = makeChooser ("calibration-step-1-sensor-combo", *this, choosers);
    addChildComponent (*m_sensorChooser);

    m_runsLabel = addLabel ("runs-label", translate ("CalibrationStep1Tab::runs-dropdown-header"), smallFont,
                            VornLookAndFeel::colourTextGrey, false);
    m_runsStatus = addLabel ("runs-status-label", {}, smallFont, VornLookAndFeel::colourTextGrey);
    m_runsChooser = makeChooser ("calibration-step-1-runs-combo", *this, choosers);
    addChildComponent (*m_runsChooser);

    m_walksLabel = addLabel ("walks-label", translate ("CalibrationStep1Tab::walks-dropdown-header"), labelFont, labelColour);
    m_walksStatus = addLabel ("runs-status-label", {}, labelFont, labelColour);
    m_walksChooser = makeChooser ("calibration-step-1-walks-combo", *this, choosers);
    addChildComponent (*m_walksChooser);

    m_note = std::make_unique<WrappedText> (translate ("CalibrationStep1Tab::calibration-improve-accuracy-note"),
                                            *themed.getNoteFont(), themed.getNoteColour(),
                                            juce::Justification::centredLeft);
    m_note->setWidthAndFitHeight (choosers);
    addAndMakeVisible (*m_note);
}

CalibrationStep1Tab::~CalibrationStep1Tab()
{
    for (auto* chooser : { m_sensorChooser.get(), m_runsChooser.get(), m_walksChooser.get() })
        chooser->removeListener (this);
}

juce::Button& CalibrationStep1Tab::getNextButton() const { return *m_nextButton; }
juce::Button& CalibrationStep1Tab::getLearnMoreButton() const { return *m_learnMoreButton; }

int CalibrationStep1Tab::chooserWidth() const
{
    // Half the tab plus 30 pixels, unless the prompt needs more. In a tab 300 wide that gives 180,
    // but a prompt of 200 makes all three choosers 200 wide.
    return juce::jmax (WorkoutChoices::getPromptWidth(), getWidth() / 2 + 30);
}

//==============================================================================
void CalibrationStep1Tab::enter()
{
    const auto device = getScreenHost().getAttachedDevice();
    // Everything that depends on a device is hidden before the device is tested, so entering
    // without one leaves no lists from an earlier visit on show and NEXT disabled.
    for (juce::Component* hidden : { static_cast<juce::Component*> (m_sensorChooser.get()),
                                     static_cast<juce::Component*> (m_runsChooser.get()),
                                     static_cast<juce::Component*> (m_walksChooser.get()),
                                     static_cast<juce::Component*> (m_runsLabel), static_cast<juce::Component*> (m_walksLabel),
                                     static_cast<juce::Component*> (m_runsStatus), static_cast<juce::Component*> (m_walksStatus) })
        hidden->setVisible (false);
    m_nextButton->setEnabled (false);
    if (device == nullptr)
        return;

    auto& manager = CalibrateManager::getInstance();
    // With one sensor there is nothing to choose. The chooser's visibility is also what
    // getChosenSensorIndex() and the layout go by, so it must be settled before either runs.
    if (manager.getNumSensors() > 1)
    {
        fillSensorChooser();
        m_sensorChooser->setVisible (true);
    }

    // A first layout at margin 0 makes each right edge equal to the width used, which is what the
    // centring below needs. The real margin is applied by the second layout at the end.
    m_margin = 0;
    layoutAndFillChoices();

    // The column sits in the middle of the tab, as far as the margins allow.
    int right = juce::jmax (0, m_header->getRight());
    if (m_sensorChooser->isVisible() && m_sensorChooser->getRight() > right)
        right = m_sensorChooser->getRight();
    // Half of the space left over goes on each side, kept within 22 and 63. In a tab 400 wide, a
    // right edge of 300 gives a margin of 50; 380 would give 10 and is raised to 22; 200 would
    // give 100 and is cut to 63.
    m_margin = juce::jlimit (leastMargin, mostMargin, (getWidth() - right) / 2);

    // A narrower margin is taken where it saves the instruction a line.
    int lowest = m_instruction->heightAt (getWidth() - 2 * m_margin);
    // Tries each margin down to the least one and moves only when the text gets strictly lower, so
    // the widest margin that reaches the lowest height wins. Starting at 50, if the text loses a
    // line at 40 and no more after that, 40 is kept even though the loop goes on to 22.
    for (int m = m_margin; m >= leastMargin; --m)
    {
        const int height = m_instruction->heightAt (getWidth() - 2 * m);
        if (height < lowest)
        {
            lowest = height;
            m_margin = m;
        }
    }
    m_instruction->setWidthAndFitHeight (getWidth() - 2 * m_margin);

    const int choosers = m_walksChooser->getWidth();
    // The note is wider than the choosers by a third of what the instruction has beyond them: with
    // choosers of 230 and an instruction of 320 it is 230 + 90 / 3 = 260 wide.
    int noteWidth = choosers + (m_instruction->getWidth() - choosers) / 3;
    if (VornLocale::getLocaleName().startsWithIgnoreCase ("ja"))
        noteWidth += japaneseNoteExtra;
    m_note->setWidthAndFitHeight (noteWidth);

    // The second layout uses the final margin and wrapped heights. It must follow the change of
    // the instruction's width, since everything under the instruction is placed from its bottom.
    layoutAndFillChoices();
}

void CalibrationStep1Tab::fillSensorChooser()
{
    auto& manager = CalibrateManager::getInstance();
    const auto& names = manager.getSensorDisplayNames();
    // Kept as the boundary between sensors and the rename entry: sensorChosen() takes an index at
    // or above it for a rename. With two sensors the items have indexes 0 and 1 and the rename
    // entry has 2, as JUCE does not count the separator.
    m_sensorCount = names.size();
    m_sensorChooser->clear (juce::dontSendNotification);
    for (int i = 0; i < names.size(); ++i)
        m_sensorChooser->addItem (names[i], i + 1);
    m_sensorChooser->addSeparator();
    m_sensorChooser->addItem (translate ("CalibrationStep1Tab::rename-sensor-dropdown-option"), names.size() + 1);
    // Silent, because a notification would run sensorChosen() and lay the tab out in the middle of
    // filling.
    m_sensorChooser->setSelectedItemIndex (manager.getSelectedSensorIndex(), juce::dontSendNotification);
}

// The visible chooser decides; when it is hidden, the manager's first sensor to calibrate is
// taken. An index at or past the number of sensors falls back to 0, which covers the rename entry:
// with two sensors its index 2 becomes 0.
int CalibrationStep1Tab::getChosenSensorIndex() const
{
    const auto& manager = CalibrateManager::getInstance();
    const int count = manager.getNumSensors();
    if (m_sensorChooser->isVisible())
    {
        const int index = m_sensorChooser->getSelectedItemIndex();
        return index < count ? index : 0;
    }
    const int first = manager.getFirstSensorToCalibrate();
    return first < count ? first : 0;
}

// Stacks the column downwards from the instruction, each row placed from the bottom of the one
// above, so the order of the steps matters. It fills the lists for the chosen sensor as well,
// which makes it the method to call after a change of either margin or sensor.
void CalibrationStep1Tab::layoutAndFillChoices()
{
    if (getScreenHost().getAttachedDevice() == nullptr)
        return;

    m_header->setTopLeftPosition (m_margin, m_header->getY());
    m_instruction->setTopLeftPosition (m_margin, m_instruction->getY());
    const bool withSensors = m_sensorChooser->isVisible();
    if (withSensors)
        m_sensorChooser->setTopLeftPosition (m_margin, m_instruction->getBottom() + 10);

    // NEXT goes off before the lists are refilled, since an earlier pick may belong to another
    // sensor; workoutChosen() turns it on again.
    m_nextButton->setEnabled (false);
    // The gaps are smaller when the sensor chooser is shown, to make up for part of the row it
    // adds.
    int y = withSensors ? m_sensorChooser->getBottom() + 13 : m_instruction->getBottom() + 23;

    const auto& manager = CalibrateManager::getInstance();
    const Emped* sensor = manager.getSensor (getChosenSensorIndex());
    WorkoutChoices::fill (sensor, m_runsChooser.get(), m_walksChooser.get());

    // The status text gets the rest of its label's row, up to the tab's right edge: with a label
    // ending at 100 in a tab 400 wide it starts at 103 and is 297 wide. The label must be in its
    // place before this is called.
    const auto placeStatus = [this] (juce::Label& label, juce::Label& status) {
        status.setBounds (label.getRight() + 3, label.getY(), getWidth() - (label.getRight() + 3), label.getHeight());
    };

    m_runsLabel->setTopLeftPosition (m_margin, y);
    m_runsLabel->setVisible (true);
    placeStatus (*m_runsLabel, *m_runsStatus);
    m_runsChooser->setTopLeftPosition (m_margin, m_runsLabel->getBottom() + 1);
    m_runsChooser->setVisible (true);

    y = m_runsChooser->getBottom() + (withSensors ? 13 : 26);
    m_walksLabel->setTopLeftPosition (m_margin, y);
    m_walksLabel->setVisible (true);
    placeStatus (*m_walksLabel, *m_walksStatus);

    // Without a sensor there is no calibration to report, so only the status texts are hidden; the
    // labels and choosers stay.
    if (sensor != nullptr)
    {
        setCalibrationStatus (*m_runsStatus, sensor->isRunCalibrated(), sensor->getFirstValidRun());
        setCalibrationStatus (*m_walksStatus, sensor->isWalkCalibrated(), sensor->getFirstValidWalk());
    }
    else
    {
        m_runsStatus->setVisible (false);
        m_walksStatus->setVisible (false);
    }

    m_walksChooser->setTopLeftPosition (m_margin, m_walksLabel->getBottom() + 1);
    m_walksChooser->setVisible (true);
    m_note->setTopLeftPosition (m_margin, m_walksChooser->getBottom() + 3);
    // Only the left edge follows the margin; the button stays level with NEXT.
    m_learnMoreButton->setTopLeftPosition (m_margin, m_nextButton->getY());
}

void CalibrationStep1Tab::logPlaces() const
{
    ScreenPlaces::log ("calibration step 1", { { "sensors", m_sensorChooser.get() }, { "runs", m_runsChooser.get() },
                                               { "walks", m_walksChooser.get() }, { "next", m_nextButton.get() },
                                               { "learn-more", m_learnMoreButton.get() } });
}

// When calibrated, the workout's measured distance comes first and its actual distance second,
// both in the workout's own unit and with the user's decimal point. A calibrated sensor without a
// valid workout gets the word alone in brackets.
juce::String CalibrationStep1Tab::calibrationStatusText (bool calibrated, const EmpedWorkout* workout)
{
    if (! calibrated)
        return translate ("CalibrationStep1Tab::uncalibrated-dropdown-header");
    juce::String text = "(" + translate ("CalibrationStep1Tab::calibrated-dropdown-header");
    if (workout != nullptr)
    {
        const int unit = workout->getUnits();
        const auto abbreviation = CalibrateManager::getDistanceAbbreviation (unit);
        const auto point = CalibrationDistance::userDecimalPoint();
        text << " " << CalibrationDistance::formatEntry (workout->getMeasuredDistance(), unit, point) << " " << abbreviation
             << " " << VornLocale::getMenuSeparator() << " "
             << CalibrationDistance::formatEntry (workout->getActualDistance(), unit, point) << " " << abbreviation;
    }
    return text + ")";
}

juce::Colour CalibrationStep1Tab::calibrationStatusColour (bool calibrated)
{
    return calibrated ? calibratedGreen : uncalibratedOrange;
}

void CalibrationStep1Tab::setCalibrationStatus (juce::Label& label, bool calibrated, const EmpedWorkout* workout)
{
    label.setText (calibrationStatusText (calibrated, workout), juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, calibrationStatusColour (calibrated));
    label.setVisible (true);
}

//==============================================================================
void CalibrationStep1Tab::comboBoxChanged (juce::ComboBox* chooser)
{
    if (chooser == m_sensorChooser.get())
        sensorChosen();
    else if (chooser == m_runsChooser.get())
        workoutChosen (true);
    else if (chooser == m_walksChooser.get())
        workoutChosen (false);
}

void CalibrationStep1Tab::sensorChosen()
{
    if (getScreenHost().getAttachedDevice() == nullptr)
        return;
    const int index = m_sensorChooser->getSelectedItemIndex();
    // The rename entry must be caught before anything uses the index as a sensor's. Returning here
    // also leaves the manager's selected sensor as it was.
    if (index >= m_sensorCount)
    {
        renameChosen();
        return;
    }
    // The layout reads the sensor from the chooser, not from the manager, so it can come before
    // the manager is told.
    layoutAndFillChoices();
    CalibrateManager::getInstance().setSelectedSensorIndex (index);
    logPlaces();
}

void CalibrationStep1Tab::renameChosen()
{
    // Read before the box opens: picking a sensor in the box moves the manager's selected index
    // even if the user then cancels. After a cancel this value takes the chooser off the rename
    // entry and, through sensorChosen(), puts the manager back as well.
    int index = CalibrateManager::getInstance().getSelectedSensorIndex();
    {
        CalibrationRenameASensorPopup box (this);
        if (getScreenHost().runModalBox (&box) == ModalResult::rightmostButton)
        {
            // The names have changed, so the list is rebuilt. That also selects the sensor renamed
            // in the box, which the manager now holds as its selected one.
            fillSensorChooser();
            index = m_sensorChooser->getSelectedItemIndex();
        }
    }
    // Runs this handler again, for a sensor.
    m_sensorChooser->setSelectedItemIndex (index, juce::sendNotificationSync);
}

// Keeps at most one workout chosen across the two lists. Picking the third run clears the walks,
// enables NEXT and leaves the manager with "run" and index 2.
void CalibrationStep1Tab::workoutChosen (bool run)
{
    auto& chosen = run ? *m_runsChooser : *m_walksChooser;
    auto& other = run ? *m_walksChooser : *m_runsChooser;
    const int index = chosen.getSelectedItemIndex();
    if (index >= 0)
    {
        // Silent, because a notification would run this method for the other list with index -1
        // and store that in the manager.
        other.setSelectedItemIndex (-1, juce::dontSendNotification);
        m_nextButton->setEnabled (true);
    }
    auto& manager = CalibrateManager::getInstance();
    manager.setRunChosen (run);
    manager.setSelectedWorkoutIndex (index);
}

void CalibrationStep1Tab::buttonClicked (juce::Button* button)
{
    if (button == m_nextButton.get())
    {
        // Stored before the step changes. With a single sensor the chooser is hidden and
        // sensorChosen() does not run, so this is where the tab records which sensor the chosen
        // workout belongs to.
        CalibrateManager::getInstance().setSelectedSensorIndex (getChosenSensorIndex());
        getOwner().showStep (1);
    }
    else if (button == m_learnMoreButton.get())
    {
        Help::launch ("learnMoreAboutCalibration");
    }
}
} // namespace Linkora

// The calibration tab, its two steps and its boxes against the simulated wrist unit with two
// shoe sensors: the choice a step makes, what APPLY stores on the sensor record and the unit,
// the refusals, and the boxes when the unit's records change under them.

#include "SuiteSkin.h"
#include "CalibrationUnitTest.h"
#include "InputTestSupport.h"
#include "LocaleTestSupport.h"
#include "RecordingScreenHost.h"
#include "UiTestSupport.h"
#include "core/Language.h"
#include "models/CalibrateManager.h"
#include "ui/screens/tabs/dalrit/CalibrateTab.h"
#include "ui/screens/tabs/dalrit/CalibrationDistance.h"
#include "ui/screens/tabs/dalrit/CalibrationPopupStep1.h"
#include "ui/screens/tabs/dalrit/CalibrationRenameASensorPopup.h"
#include "ui/screens/tabs/dalrit/CalibrationStep1Tab.h"
#include "ui/screens/tabs/dalrit/CalibrationStep2Tab.h"
#include "ui/toolkit/WrappedText.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/screens/main/BodyHost.h"
#include "ui/screens/main/MainWindow.h"
#include "ui/screens/main/WindowFrame.h"
#include "ui/screens/main/WindowStateMachine.h"
#include "ui/screens/main/MainWindowServices.h"
#include "ui/screens/main/StatusPanel.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"

namespace Linkora::Test
{
namespace
{
constexpr juce::uint32 uncalibratedSensor = 107187;

juce::String factorKey (const Emped& sensor, const char* which)
{
    return "sensor.type.1.linked." + juce::String (sensor.getLinkSlot()) + "." + which;
}

/** The program's window services with the attached unit and a running clock, but no one-box
    calibration: MORE then leads to the calibration tab. */
class ServicesWithoutCalibrationBox : public MainWindowServices
{
public:
    std::unique_ptr<Modal> makeCalibrationBox (Device*) override { return nullptr; }
};

/** Lets the drawer animation run, frame by painted frame, until it stops. */
void waitForDrawer (MainWindow& window)
{
    for (int i = 0; i < 2000 && (window.getFrame().isDrawerOpening() || window.getFrame().isDrawerClosing()); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

class CalibrationScreensTest : public SkinnedSuite<CalibrationUnitTest>
{
protected:
    static int indexOfSensor (juce::uint32 radioId)
    {
        auto& manager = CalibrateManager::getInstance();
        for (int i = 0; i < manager.getNumSensors(); ++i)
            if (manager.getSensor (i)->getRadioId() == radioId)
                return i;
        return -1;
    }

    /** Chooses the uncalibrated sensor and its first run on step 1; answers the sensor's index. */
    static int chooseUncalibratedSensorsFirstRun (CalibrationStep1Tab& step1)
    {
        const int sensorIndex = indexOfSensor (uncalibratedSensor);
        step1.getSensorChooser().setSelectedItemIndex (sensorIndex, juce::sendNotificationSync);
        step1.getRunsChooser().setSelectedItemIndex (0, juce::sendNotificationSync);
        return sensorIndex;
    }

    /** Enters the tab, chooses the uncalibrated sensor's first run and clicks NEXT, which
        takes the tab to step 2 with that run. Answers the sensor's index. */
    static int goToStep2WithUncalibratedSensor (CalibrateTab& tab)
    {
        tab.enter();
        auto& step1 = tab.getStep1();
        const int sensorIndex = chooseUncalibratedSensorsFirstRun (step1);
        click (step1, step1.getNextButton());
        return sensorIndex;
    }

    /** A distance text in the workout's own unit, `factor` times what the sensor measured. */
    static juce::String typed (const EmpedWorkout& workout, double factor)
    {
        return CalibrationDistance::formatEntry (workout.getMeasuredDistance() * factor, workout.getUnits(),
                                                 CalibrationDistance::userDecimalPoint());
    }

    static void click (LinkoraTab& tab, juce::Button& button) { tab.buttonClicked (&button); }

    const VornTheme* theme = nullptr;
};

// The whole walk of the tab: a sensor, a run, NEXT, the distance, APPLY; the run is then the
// sensor's calibration run, the unit has its new factor and step 1 shows it calibrated.
TEST_F (CalibrationScreensTest, ARunCalibratedThroughBothStepsReachesTheRecordAndTheUnit)
{
    auto* unit = plugInCalibrationUnit();
    ASSERT_NE (unit, nullptr);
    CalibrateTab tab (findTheme ("original"));
    tab.enter();
    auto& step1 = tab.getStep1();
    auto& step2 = tab.getStep2();
    auto& manager = CalibrateManager::getInstance();

    // Two sensors: the chooser lists both, a separator and the rename entry.
    ASSERT_TRUE (step1.getSensorChooser().isVisible());
    EXPECT_EQ (step1.getSensorChooser().getNumItems(), 3);
    EXPECT_FALSE (step1.getNextButton().isEnabled());

    const int sensorIndex = indexOfSensor (uncalibratedSensor);
    step1.getSensorChooser().setSelectedItemIndex (sensorIndex, juce::sendNotificationSync);
    auto* sensor = manager.getSensor (sensorIndex);
    ASSERT_NE (sensor, nullptr);
    ASSERT_GT (sensor->getNumRuns(), 0);
    EXPECT_EQ (step1.getRunsStatus().getText(), translate ("CalibrationStep1Tab::uncalibrated-dropdown-header"));
    const auto oldFactor = unit->getAttributeAsReal (factorKey (*sensor, "runCal").toRawUTF8(), -1.0);

    step1.getRunsChooser().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_TRUE (step1.getNextButton().isEnabled());
    EXPECT_TRUE (manager.isRunChosen());
    EXPECT_EQ (manager.getSelectedWorkoutIndex(), 0);

    click (step1, step1.getNextButton());
    ASSERT_EQ (tab.getCurrentStep(), 1);
    const auto* run = sensor->getRun (0);
    const juce::String measured = CalibrateManager::formatDistance (run->getMeasuredDistance(), run->getUnits());
    EXPECT_TRUE (step2.getHeader().getText().contains (measured)) << step2.getHeader().getText();
    EXPECT_EQ (step2.getDistanceEntry().getText(),
               CalibrationDistance::formatEntry (run->getActualDistance(), run->getUnits(), CalibrationDistance::userDecimalPoint()));

    step2.getDistanceEntry().setText (typed (*run, 1.1), true);
    click (step2, step2.getApplyButton());

    EXPECT_EQ (tab.getCurrentStep(), 0);
    EXPECT_EQ (sensor->getFirstValidRunIndex(), 0);
    EXPECT_TRUE (sensor->isRunCalibrated());
    EXPECT_NEAR (run->getActualDistance(), run->getMeasuredDistance() * 1.1, 0.01);
    const auto newFactor = unit->getAttributeAsReal (factorKey (*sensor, "runCal").toRawUTF8(), -1.0);
    EXPECT_NE (newFactor, oldFactor);
    EXPECT_NEAR (newFactor, oldFactor / 1.1, oldFactor * 0.01) << "a run that was 10 % longer than measured";
    // Step 1 again, rebuilt: the runs are calibrated, in green, with the two distances.
    EXPECT_EQ (step1.getRunsStatus().getText(), CalibrationStep1Tab::calibrationStatusText (true, run));
    EXPECT_TRUE (step1.getRunsStatus().getText().startsWith ("(" + translate ("CalibrationStep1Tab::calibrated-dropdown-header")));
    EXPECT_FALSE (step1.getNextButton().isEnabled());
}

// A refusal stores nothing and says why (an empty entry: that the distance is missing); a unit
// that makes the typed number acceptable takes the message away; BACK finds step 1 as it was left.
TEST_F (CalibrationScreensTest, ARefusedDistanceStoresNothingAndBackKeepsTheChoice)
{
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    CalibrateTab tab (findTheme ("original"));
    const int sensorIndex = goToStep2WithUncalibratedSensor (tab);
    auto& step1 = tab.getStep1();
    auto& step2 = tab.getStep2();
    auto* sensor = CalibrateManager::getInstance().getSensor (sensorIndex);
    ASSERT_NE (sensor, nullptr);
    auto* run = sensor->getRun (0);
    ASSERT_EQ (run->getUnits(), (int) CalibrateManager::miles);

    // The measured distance in kilometres typed while the unit is miles: 1.61 times too far.
    const auto kilometres = CalibrationDistance::formatEntry (run->getMeasuredDistance(), CalibrateManager::kilometres,
                                                              CalibrationDistance::userDecimalPoint());
    step2.getDistanceEntry().setText (kilometres, true);
    click (step2, step2.getApplyButton());
    EXPECT_EQ (tab.getCurrentStep(), 1);
    EXPECT_TRUE (step2.getMessage().isVisible());
    EXPECT_EQ (step2.getMessage().getText(), translate ("Calibration::distance-out-of-range"));
    EXPECT_GE (step2.getMessage().getY(), step2.getUnitChooser().getBottom()) << "the chooser's border runs through the message";
    EXPECT_EQ (sensor->getFirstValidRunIndex(), -1);
    EXPECT_EQ (step2.getDistanceEntry().getHighlightedRegion(), juce::Range<int> (0, kilometres.length()));

    step2.getUnitChooser().setSelectedItemIndex (CalibrateManager::kilometres, juce::sendNotificationSync);
    EXPECT_EQ (run->getUnits(), (int) CalibrateManager::kilometres);
    EXPECT_EQ (step2.getDistanceEntry().getText(), kilometres) << "a typed distance stays as typed";
    EXPECT_FALSE (step2.getMessage().isVisible());
    EXPECT_TRUE (step2.getHeader().getText().contains (kilometres)) << step2.getHeader().getText();
    run->setUnits (CalibrateManager::miles);

    // Letters typed are dropped, so "abc" leaves the entry empty: the distance is said to be
    // missing, not too short.
    auto& entry = step2.getDistanceEntry();
    entry.setText ({}, false);
    typeText (entry, entry, "abc");
    EXPECT_EQ (entry.getText(), "");
    click (step2, step2.getApplyButton());
    EXPECT_EQ (tab.getCurrentStep(), 1);
    EXPECT_EQ (step2.getMessage().getText(), translate ("Calibration::distance-missing"));
    EXPECT_EQ (sensor->getFirstValidRunIndex(), -1);

    click (step2, step2.getBackButton());
    EXPECT_EQ (tab.getCurrentStep(), 0);
    EXPECT_EQ (step1.getRunsChooser().getSelectedItemIndex(), 0);
    EXPECT_EQ (step1.getSensorChooser().getSelectedItemIndex(), sensorIndex);
    EXPECT_TRUE (step1.getNextButton().isEnabled());
}

// A refusal reads as well as the instruction above it: its letters stand at least as tall, on
// step 2 and in the one-box calibration alike (on step 2 it once stood under 10 pixels).
TEST_F (CalibrationScreensTest, RefusalsStandAsTallAsTheInstructionsAboveThem)
{
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    CalibrateTab tab (findTheme ("original"));
    const int sensorIndex = goToStep2WithUncalibratedSensor (tab);
    auto& step2 = tab.getStep2();
    step2.getDistanceEntry().setText (typed (*CalibrateManager::getInstance().getSensor (sensorIndex)->getRun (0), 3.0), true);
    click (step2, step2.getApplyButton());

    CalibrationPopupStep1 box (nullptr);
    box.getDistanceEntry().setText ({}, true);
    box.apply();

    const struct
    {
        const char* screen;
        const WrappedText& message;
        const WrappedText& instruction;
    } screens[] = { { "step 2", step2.getMessage(), step2.getInstruction() },
                    { "one-box calibration", box.getMessage(), box.getInstruction() } };
    for (const auto& s : screens)
    {
        SCOPED_TRACE (s.screen);
        ASSERT_TRUE (s.message.isVisible());
        // The same letters in both fonts: capitals, a rising and a falling stroke.
        const auto ink = [] (const WrappedText& text) {
            return VornFonts::getTextHeight (text.getFont(), "Hdgy", VornFonts::tallestInkMode);
        };
        EXPECT_GE (ink (s.message), ink (s.instruction));
        EXPECT_GE (s.message.getHeight(), s.message.heightAt (s.message.getWidth())) << "the refusal is cut";
    }
    if (box.isCurrentlyModal())
        box.exitModalState (0);
}

// A workout in the unnamed unit is read as miles, so step 2 shows it as miles (not as the
// last unit of the chooser, metres, which would have the user type metres read as miles).
TEST_F (CalibrationScreensTest, AnUnnamedUnitIsShownAsTheMilesItIsReadIn)
{
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    CalibrateTab tab (findTheme ("original"));
    tab.enter();
    auto& step1 = tab.getStep1();
    const int sensorIndex = chooseUncalibratedSensorsFirstRun (step1);
    auto* run = CalibrateManager::getInstance().getSensor (sensorIndex)->getRun (0);
    for (const int unit : { (int) CalibrateManager::unnamed, (int) CalibrateManager::metres, (int) CalibrateManager::kilometres })
    {
        SCOPED_TRACE (unit);
        run->setUnits (unit);
        click (step1, step1.getNextButton());
        EXPECT_EQ (tab.getStep2().getUnitChooser().getSelectedItemIndex(),
                   unit == CalibrateManager::unnamed ? (int) CalibrateManager::miles : unit);
        EXPECT_EQ (run->getUnits(), unit) << "showing a unit does not change the workout's";
        click (tab.getStep2(), tab.getStep2().getBackButton());
    }
}

// With a German numeric locale the entry shows and takes a decimal comma: "x,5" calibrates
// with x and a half, not with x.
TEST_F (CalibrationScreensTest, ADecimalCommaCalibratesWithTheWholeNumber)
{
    ScopedEnvironment german ({ { "LC_ALL", nullptr }, { "LC_NUMERIC", "de_DE.UTF-8" }, { "LANG", "de_DE.UTF-8" } });
    if (CalibrationDistance::userDecimalPoint() != ',')
        GTEST_SKIP() << "no de_DE locale here";
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    CalibrateTab tab (findTheme ("original"));
    const int sensorIndex = goToStep2WithUncalibratedSensor (tab);
    auto& step2 = tab.getStep2();
    auto* run = CalibrateManager::getInstance().getSensor (sensorIndex)->getRun (0);
    EXPECT_TRUE (step2.getDistanceEntry().getText().containsChar (',')) << step2.getDistanceEntry().getText();

    // A whole number of miles near the measured distance, and a half more.
    const double measuredMiles = run->getMeasuredDistance() * Emped::milesPerKilometre;
    const int whole = (int) measuredMiles;
    step2.getDistanceEntry().setText (juce::String (whole) + ",5", true);
    ASSERT_TRUE (CalibrationDistance::check (step2.getDistanceEntry().getText(), CalibrateManager::miles,
                                             CalibrateManager::getInstance().getMinimumDistance(),
                                             CalibrateManager::getInstance().getMaximumDistance(), ',')
                     .accepted);
    click (step2, step2.getApplyButton());
    EXPECT_EQ (tab.getCurrentStep(), 0);
    EXPECT_NEAR (run->getActualDistance() * Emped::milesPerKilometre, whole + 0.5, 1e-6);
}

// Choosing the rename entry and cancelling puts the chooser back on the sensor chosen before;
// a rename applied shows the new name.
TEST_F (CalibrationScreensTest, TheRenameEntryReturnsToTheSensorChosenBefore)
{
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    CalibrateTab tab (findTheme ("original"));
    tab.enter();
    auto& chooser = tab.getStep1().getSensorChooser();
    chooser.setSelectedItemIndex (1, juce::sendNotificationSync);
    ASSERT_EQ (CalibrateManager::getInstance().getSelectedSensorIndex(), 1);

    RecordingScreenHost host;
    chooser.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (host.boxesRun, 1);
    EXPECT_EQ (chooser.getSelectedItemIndex(), 1);

    host.answerBox = [] (Modal& box) {
        auto& rename = dynamic_cast<CalibrationRenameASensorPopup&> (box);
        rename.getSensorChooser().setSelectedItemIndex (0, juce::sendNotificationSync);
        rename.getNameField().setText ("Left shoe", false);
        rename.enterModalState (false);
        rename.apply();
        return rename.isCurrentlyModal() ? (int) ModalResult::otherButton : (int) ModalResult::rightmostButton;
    };
    chooser.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (chooser.getItemText (0), "Left shoe");
    EXPECT_EQ (chooser.getSelectedItemIndex(), 0);
}

// The rename box takes a sensor's own name and a new one, and refuses blanks and the other
// sensor's name with the same message, the box staying open; a name stops at 32 characters.
TEST_F (CalibrationScreensTest, RenameRefusesBlanksAndTheOtherSensorsName)
{
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    auto& manager = CalibrateManager::getInstance();
    const auto names = manager.getSensorDisplayNames();
    ASSERT_EQ (names.size(), 2);

    const struct
    {
        const char* what;
        juce::String typed;
        bool accepted;
    } cases[] = {
        { "its own name", names[0], true },
        { "its own name with blanks around", "  " + names[0] + " ", true },
        { "the other sensor's name", names[1], false },
        { "blanks only", "   ", false },
        { "empty", "", false },
        { "a new name", juce::String::fromUTF8 ("Links \xc3\xa4u\xc3\x9f" "ere"), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CalibrationRenameASensorPopup box (nullptr);
        EXPECT_FALSE (box.getRightButton()->isEnabled()) << "APPLY waits for a sensor";
        box.getSensorChooser().setSelectedItemIndex (0, juce::sendNotificationSync);
        EXPECT_EQ (box.getNameField().getText(), manager.getSensorDisplayNames()[0]);
        EXPECT_TRUE (box.getRightButton()->isEnabled());
        EXPECT_TRUE (box.getSerialLabel().getText().contains (juce::String (manager.getSensor (0)->getRadioId())));

        box.getNameField().setText (c.typed, false);
        box.enterModalState (false);
        box.apply();
        EXPECT_EQ (box.isCurrentlyModal(), ! c.accepted);
        EXPECT_EQ (box.getMessage().isVisible(), ! c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (manager.getSensorDisplayNames()[0], c.typed.trim());
            EXPECT_EQ (manager.getSensor (0)->getName(), c.typed.trim());
        }
        else
        {
            EXPECT_EQ (box.getNameField().getText(), box.getSensorChooser().getText()) << "the name is put back";
            box.exitModalState (0);
        }
    }

    CalibrationRenameASensorPopup box (nullptr);
    box.getSensorChooser().setSelectedItemIndex (1, juce::sendNotificationSync);
    box.getNameField().setHighlightedRegion (0, box.getNameField().getText().length());
    typeText (box.getNameField(), box.getNameField(), juce::String::repeatedString ("n", 33));
    EXPECT_EQ (box.getNameField().getText().length(), CalibrationRenameASensorPopup::maxNameLength);
}

// However the drawer closes, a calibration left on step 2 starts again from step 1, so the
// drawer never opens on an old step 2: not even by MORE, which finds the calibration tab
// already current and so does not enter it again.
TEST_F (CalibrationScreensTest, AClosedDrawerTakesTheCalibrationBackToStep1)
{
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    auto* window = MainWindow::getInstance();
    const std::unique_ptr<MainWindow, void (*) (MainWindow*)> windowGoes (window, [] (MainWindow*) {
        MainWindow::deleteInstance();
        TrayMenuController::deleteInstance();
    });
    window->setServices (std::make_unique<ServicesWithoutCalibrationBox>());
    const auto facts = window->getServices().getCurrentDeviceFacts();
    ASSERT_TRUE (facts.has_value());
    window->getBodyHost().buildBody (*facts);
    auto* tab = dynamic_cast<CalibrateTab*> (window->getBodyHost().getCalibrationTab());
    ASSERT_NE (tab, nullptr);
    window->getFrame().getDrawerButton().setEnabled (true);
    window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
    window->getBodyHost().getBody()->showTab (CalibrateTab::tabName);

    auto& step1 = tab->getStep1();
    chooseUncalibratedSensorsFirstRun (step1);
    step1.getNextButton().triggerClick();
    dispatchUntil ([tab] { return tab->getCurrentStep() == 1; });
    ASSERT_EQ (tab->getCurrentStep(), 1);

    window->getFrame().getDrawerButton().triggerClick();   // the drawer is open: the button closes it
    dispatchUntil ([window] { return window->getFrame().isDrawerClosing(); });
    waitForDrawer (*window);
    ASSERT_EQ (window->getHeight(), MainWindow::closedHeight);
    EXPECT_EQ (tab->getCurrentStep(), 0) << "the drawer closed on step 2";

    window->getStates().setStatusAction (MainWindow::calibrateAction);
    window->getStatusPanel().getButton().triggerClick();
    dispatchUntil ([window] { return window->getFrame().isDrawerOpening(); });
    waitForDrawer (*window);
    EXPECT_EQ (window->getHeight(), MainWindow::openHeight);
    EXPECT_EQ (window->getBodyHost().getBody()->getBodyName(), std::string (CalibrateTab::tabName));
    EXPECT_EQ (tab->getCurrentStep(), 0) << "MORE opened the drawer";
    EXPECT_TRUE (step1.isVisible());
}

// The one-box calibration takes the one sensor that wants it, its first run, and applies the
// distance like step 2.
TEST_F (CalibrationScreensTest, TheOneBoxCalibrationCalibratesTheFirstRunOfTheSensorThatWantsIt)
{
    auto* unit = plugInCalibrationUnit();
    ASSERT_NE (unit, nullptr);
    auto& manager = CalibrateManager::getInstance();
    ASSERT_EQ (manager.getNumSensorsToCalibrate(), 1);

    CalibrationPopupStep1 box (nullptr);
    auto* sensor = manager.getSelectedSensor();
    ASSERT_NE (sensor, nullptr);
    EXPECT_EQ (sensor->getRadioId(), uncalibratedSensor);
    EXPECT_TRUE (manager.isRunChosen());
    EXPECT_EQ (manager.getSelectedWorkoutIndex(), 0);
    EXPECT_EQ (box.getRunsChooser() != nullptr, sensor->getNumRuns() > 1);
    auto* run = sensor->getRun (0);

    int result = -1;
    box.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
    box.getDistanceEntry().setText (typed (*run, 0.3), true);   // below the range
    box.apply();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (result, -1) << "a refused distance leaves the box open";
    EXPECT_TRUE (box.getMessage().isVisible());
    EXPECT_GE (box.getMessage().getY(), box.getUnitChooser().getBottom()) << "the chooser's border runs through the message";
    EXPECT_EQ (sensor->getFirstValidRunIndex(), -1);

    box.getDistanceEntry().setText (typed (*run, 0.9), true);
    box.apply();
    dispatchUntil ([&result] { return result >= 0; });
    EXPECT_EQ (result, ModalResult::rightmostButton);
    EXPECT_EQ (sensor->getFirstValidRunIndex(), 0);
    EXPECT_NEAR (run->getActualDistance(), run->getMeasuredDistance() * 0.9, 0.01);
}

// The unit's records can change while a box is open (another sync rebuilds them, the unit
// goes): the box then ends with CANCEL and a log line, never reading a list that is empty.
TEST_F (CalibrationScreensTest, BoxesEndWithCancelWhenTheirSensorIsGone)
{
    ASSERT_NE (plugInCalibrationUnit(), nullptr);
    auto& manager = CalibrateManager::getInstance();

    CalibrationPopupStep1 popup (nullptr);
    CalibrationRenameASensorPopup rename (nullptr);
    rename.getSensorChooser().setSelectedItemIndex (0, juce::sendNotificationSync);
    manager.setDeviceSource ([] { return VornObjectPtr<Device>(); });   // the records are gone

    for (ModalBox* box : { static_cast<ModalBox*> (&popup), static_cast<ModalBox*> (&rename) })
    {
        int result = -1;
        box->enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
        if (box == &popup)
            popup.apply();
        else
            rename.apply();
        dispatchUntil ([&result] { return result >= 0; });
        EXPECT_EQ (result, ModalResult::otherButton);
    }
    EXPECT_TRUE (logSinceStart().contains ("calibration box ends")) << logSinceStart();
    EXPECT_TRUE (logSinceStart().contains ("rename box ends")) << logSinceStart();

    // Made when there is nothing to calibrate: it says so and ends at once with CANCEL.
    CalibrationPopupStep1 empty (nullptr);
    EXPECT_TRUE (empty.hasNothingToCalibrate());
    EXPECT_TRUE (logSinceStart().contains ("Failed to get an emped that pops up calibration?"));
    // A stand-in end in case the box waited after all: the answer would then not be CANCEL.
    juce::Component::SafePointer<CalibrationPopupStep1> waiting (&empty);
    juce::Timer::callAfterDelay (2000, [waiting] {
        if (waiting != nullptr && waiting->isCurrentlyModal())
            waiting->exitModalState (99);
    });
    EXPECT_EQ (empty.runModal(), ModalResult::otherButton);
}
} // namespace Linkora::Test

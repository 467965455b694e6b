/*
 * Fills the run and walk choosers from a shoe sensor and builds the unit chooser and distance
 * entry that go with them. fill() hands each chooser to fillOne(), which replaces its rows, sets
 * the column stops converted by toLookAndFeelStops() and picks a prompt or a "none" text by the
 * row count. The same two key lookups feed getPromptWidth(), so the width it returns covers the
 * texts fillOne() can show. The methods share no state beyond the constant stop tables.
 */
#include "WorkoutChoices.h"
#include "CalibrationDistance.h"

#include "core/Language.h"
#include "devices/Emped.h"
#include "models/CalibrateManager.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include "ui/toolkit/VornTextEditor.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
namespace
{
constexpr int promptRoom = 35;

const char* promptKey (bool runs) { return runs ? "CalibrationStep1Tab::choose-a-valid-run" : "CalibrationStep1Tab::choose-a-valid-walk"; }
const char* noneKey (bool runs) { return runs ? "CalibrationStep1Tab::no-valid-runs" : "CalibrationStep1Tab::no-valid-walks"; }
} // namespace

const juce::Array<int>& WorkoutChoices::boxStops()
{
    static const juce::Array<int> stops { -140, 155, -220 };
    return stops;
}

const juce::Array<int>& WorkoutChoices::listStops()
{
    static const juce::Array<int> stops { 105, 162, 184, 220 };
    return stops;
}

juce::Array<int> WorkoutChoices::toLookAndFeelStops (const juce::Array<int>& stops, int textX)
{
    juce::Array<int> converted { 0 };   // the date, where the text starts
    // A stop keeps its sign while its distance from the chooser's left edge shrinks by textX. With
    // textX 10, 155 becomes 145 and the right-aligned -140 becomes -130.
    for (const int stop : stops)
        converted.add (stop >= 0 ? stop - textX : stop + textX);
    return converted;
}

void WorkoutChoices::fill (const Emped* sensor, juce::ComboBox* runs, juce::ComboBox* walks)
{
    if (walks != nullptr)
        fillOne (*walks, sensor, false);
    if (runs != nullptr)
        fillOne (*runs, sensor, true);
}

void WorkoutChoices::fillOne (juce::ComboBox& chooser, const Emped* sensor, bool runs)
{
    // The old rows go first, without a message, so a refill neither appends to the last sensor's
    // rows nor tells the listeners.
    chooser.clear (juce::dontSendNotification);
    VornLookAndFeel::setTabStops (chooser, toLookAndFeelStops (boxStops(), VornLookAndFeel::comboTextX));
    VornLookAndFeel::setListTabStops (chooser, toLookAndFeelStops (listStops(), VornLookAndFeel::menuItemTextX));

    const int count = sensor == nullptr ? 0 : (runs ? sensor->getNumRuns() : sensor->getNumWalks());
    // The index of the workout whose row is formatted as the marked one. Without a sensor it is
    // -1, but then count is 0 and no row asks for it.
    const int marked = sensor == nullptr ? -1 : (runs ? sensor->getFirstValidRunIndex() : sensor->getFirstValidWalkIndex());
    for (int i = 0; i < count; ++i)
    {
        const auto* workout = runs ? sensor->getRun (i) : sensor->getWalk (i);
        // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
        chooser.addItem (CalibrationDistance::rowWithPoint (CalibrateManager::formatWorkoutChoice (workout, i == marked),
                                                            CalibrationDistance::userDecimalPoint()),
                         i + 1);
    }

    if (count > 0)
    {
        chooser.setTextWhenNothingSelected (translate (promptKey (runs)));
        chooser.setEnabled (true);
    }
    else
    {
        // An empty chooser needs both texts: one for the list without items, one for the closed
        // box.
        chooser.setTextWhenNoChoicesAvailable (translate (noneKey (runs)));
        chooser.setTextWhenNothingSelected (translate (noneKey (runs)));
        chooser.setEnabled (false);
    }
    chooser.setSelectedItemIndex (-1, juce::dontSendNotification);
}

int WorkoutChoices::getPromptWidth()
{
    juce::ComboBox probe;
    const auto font = juce::LookAndFeel::getDefaultLookAndFeel().getComboBoxFont (probe);
    int widest = 0;
    // Measures both kinds with and without rows, so one width suits whichever text a refill
    // brings.
    for (const bool runs : { false, true })
        for (const char* key : { promptKey (runs), noneKey (runs) })
            widest = juce::jmax (widest, font.getStringWidth (translate (key)));
    return widest + promptRoom;
}
std::unique_ptr<juce::ComboBox> WorkoutChoices::makeUnitChooser (const juce::String& name, juce::ComboBox::Listener* listener)
{
    auto chooser = std::make_unique<juce::ComboBox> (name);
    chooser->setEditableText (false);
    chooser->setJustificationType (juce::Justification::centredLeft);
    chooser->addItem (translate ("DistanceUnit::miles"), 1);
    chooser->addItem (translate ("DistanceUnit::kilometers"), 2);
    chooser->addItem (translate ("DistanceUnit::meters"), 3);
    // Sized after the items are in, because the width is measured from them.
    chooser->setSize (VornLookAndFeel::getComboBoxWidth (*chooser), chooserHeight);
    chooser->setWantsKeyboardFocus (false);
    chooser->setSelectedItemIndex (0, juce::dontSendNotification);
    chooser->addListener (listener);
    return chooser;
}

std::unique_ptr<VornTextEditor> WorkoutChoices::makeDistanceEntry (const VornTheme& theme, const juce::String& name,
                                                                   VornTextEditorListener* listener)
{
    constexpr int entryWidth = 65;
    auto entry = std::make_unique<VornTextEditor> (&theme, name, entryWidth);
    entry->setFont (*theme.getEditorFont());
    entry->allowedCharacters = ".,0123456789";
    entry->maxLength = 5;
    entry->addListener (listener);
    return entry;
}
} // namespace Linkora

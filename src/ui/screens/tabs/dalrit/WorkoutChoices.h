#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class Emped;
class VornTextEditor;
class VornTextEditorListener;
class VornTheme;

/**
    The calibration screens' run and walk choosers: filled from a shoe sensor's lists with one
    row per workout, drawn in aligned columns, and the width their prompts need. The
    calibration manager formats the rows; the widgets stay on this side of the models.
    Message thread.
*/
class WorkoutChoices
{
public:
    /** The height of every chooser on the calibration screens (sensor, runs, walks, unit). */
    static constexpr int chooserHeight = 34;

    /** Column stops of the rows after their date, x in the chooser's own coordinates (a stop
        below 0 ends a right-aligned column at minus the stop): the closed box shows the
        measured distance (and for the calibration workout the arrow and the actual
        distance) before the drop-down button; the open list spreads the same over its
        wider rows. */
    static const juce::Array<int>& boxStops();
    static const juce::Array<int>& listStops();

    /** Fills each chooser given (either may be null) from the sensor's runs or walks: rows
        with ids 1 ... n, the prompt, enabled with rows and disabled with none (or with no
        sensor), nothing selected. No change message is sent. */
    static void fill (const Emped* sensor, juce::ComboBox* runs, juce::ComboBox* walks);

    /** The widest of the four prompts in the combo-box font, plus room for the button. */
    static int getPromptWidth();

    /** Stops in the chooser's coordinates turned into the look and feel's, which measure from
        where the text starts and place the date column too. */
    static juce::Array<int> toLookAndFeelStops (const juce::Array<int>& stops, int textX);

    /** The distance unit chooser of both calibration steps: miles, kilometres and metres (the
        order CalibrationDistance::chooserIndexOfUnit counts in), miles chosen, no keyboard
        focus, sized to its widest entry and chooserHeight; it tells `listener`. */
    static std::unique_ptr<juce::ComboBox> makeUnitChooser (const juce::String& name, juce::ComboBox::Listener* listener);

    /** The real-distance entry of both calibration steps, in the theme's editor font: digits
        and either decimal separator only (CalibrationDistance reads the user's own, and
        refuses the other with a message), five characters at most; it tells `listener`. */
    static std::unique_ptr<VornTextEditor> makeDistanceEntry (const VornTheme& theme, const juce::String& name,
                                                              VornTextEditorListener* listener);

private:
    static void fillOne (juce::ComboBox& chooser, const Emped* sensor, bool runs);
};
} // namespace Linkora

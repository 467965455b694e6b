#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace Linkora
{
/**
    The real distance a user types to calibrate with: how it is shown and read in the
    workout's unit, and whether the chosen workout's bounds (in miles) accept it, with the
    message that says why not. The calibration step and the one-box calibration share it.

    A typed number is read with the user's own decimal separator and only when the whole text
    is the number: a separator the locale does not use, or a second one, refuses the entry
    instead of silently ending the number there. Message thread.
*/
class CalibrationDistance
{
public:
    /** Miles per unit of a workout unit (miles, kilometres, metres; any other counts as miles). */
    static double milesPerUnit (int unit);

    /** The unit chooser's entry (miles, kilometres, metres) that shows a workout unit: an
        unnamed unit is read as miles, so it shows as miles. */
    static int chooserIndexOfUnit (int unit);

    /** A distance in kilometres as the entry shows it in that unit: whole metres, else two
        decimals, with the user's decimal separator `point`. */
    static juce::String formatEntry (double kilometres, int unit, juce::juce_wchar point);

    /** The typed text in that unit turned into miles; an empty text reads 0. Nothing when the
        text is not wholly one number written with `point`. */
    static std::optional<double> readMiles (const juce::String& text, int unit, juce::juce_wchar point);

    /** What the bounds say of a typed text. */
    struct Verdict
    {
        bool accepted = false;
        /** Why it was refused, translated; empty when accepted. */
        juce::String message;
    };

    /** Checks the text against [lowerMiles, upperMiles] (both ends inside). A refusal below
        the range names the lower bound that refused it, in the workout's unit and rounded up
        to what the entry shows, so that typing the number shown is accepted; text that is no
        number is refused as such, and an empty one as a missing distance. */
    static Verdict check (const juce::String& text, int unit, double lowerMiles, double upperMiles, juce::juce_wchar point);

    /** A translated text with its number placeholder ("%.2f", "%.0f") replaced by the value
        so formatted, with the user's decimal separator. */
    static juce::String fillNumber (const juce::String& text, const char* placeholder, double value, juce::juce_wchar point);

    /** A workout row of the calibration manager (each line a date, a tab and the distances
        written with decimal points) with `point` in its distances; the dates stay as the
        user's date format wrote them. */
    static juce::String rowWithPoint (const juce::String& row, juce::juce_wchar point);

    /** The user's decimal separator (the one number editors use). */
    static juce::juce_wchar userDecimalPoint();
};
} // namespace Linkora

#include "CalibrationDistance.h"

#include "core/Language.h"
#include "devices/Emped.h"
#include "models/CalibrateManager.h"
#include "ui/toolkit/VornNumberEditor.h"

#include <cmath>
#include <cstring>

namespace Linkora
{
namespace
{
/** Bounds are compared with this much slack (miles): a bound computed from a stored distance
    may land a rounding step off the number the user reads and types back. */
constexpr double slackMiles = 1e-6;

juce::String withPoint (const juce::String& text, juce::juce_wchar point)
{
    return text.replaceCharacter ('.', point);
}
} // namespace

double CalibrationDistance::milesPerUnit (int unit)
{
    switch (unit)
    {
        case CalibrateManager::kilometres: return Emped::milesPerKilometre;
        case CalibrateManager::metres:     return Emped::milesPerKilometre / 1000.0;
        default:                           return 1.0;
    }
}

int CalibrationDistance::chooserIndexOfUnit (int unit)
{
    return unit == CalibrateManager::kilometres || unit == CalibrateManager::metres ? unit : (int) CalibrateManager::miles;
}

juce::String CalibrationDistance::formatEntry (double kilometres, int unit, juce::juce_wchar point)
{
    return withPoint (CalibrateManager::formatDistance (kilometres, unit), point);
}

std::optional<double> CalibrationDistance::readMiles (const juce::String& text, int unit, juce::juce_wchar point)
{
    if (text.isEmpty())
        return 0.0;
    const auto value = VornNumberEditor::parseDecimal (text, point);
    if (! value.has_value())
        return std::nullopt;
    return *value * milesPerUnit (unit);
}

CalibrationDistance::Verdict CalibrationDistance::check (const juce::String& text, int unit, double lowerMiles,
                                                         double upperMiles, juce::juce_wchar point)
{
    // Nothing typed (the entry drops letters, so "abc" leaves it empty) is no short distance:
    // the user is told that the distance is missing.
    if (text.trim().isEmpty())
        return { false, translate ("Calibration::distance-missing") };
    const auto miles = readMiles (text, unit, point);
    if (miles.has_value() && *miles >= lowerMiles - slackMiles && *miles <= upperMiles + slackMiles)
        return { true, {} };

    // Text that is no number says so: calling it too far would send the user to the wrong fix.
    if (! miles.has_value())
        return { false, translate ("Calibration::distance-not-a-number") };
    if (*miles > upperMiles)
        return { false, translate ("Calibration::distance-out-of-range") };

    // Below the range: the bound that refused it, in the unit the user types in, rounded up
    // to the entry's precision.
    const double shown = lowerMiles / milesPerUnit (unit);
    if (unit == CalibrateManager::metres)
        return { false, fillNumber (translate ("Calibration::distance-must-be-at-least-_-m.  m: %.0f"), "%.0f",
                                    std::ceil (shown - 1e-9), point) };
    const double rounded = std::ceil (shown * 100.0 - 1e-7) / 100.0;
    if (unit == CalibrateManager::kilometres)
        return { false, fillNumber (translate ("Calibration::distance-must-be-at-least-_-km.  km: %.2f"), "%.2f", rounded, point) };
    return { false, fillNumber (translate ("Calibration::distance-must-be-at-least-_-miles.  mi: %.2f"), "%.2f", rounded, point) };
}

juce::String CalibrationDistance::fillNumber (const juce::String& text, const char* placeholder, double value,
                                              juce::juce_wchar point)
{
    // The placeholder is replaced, not handed to printf: a translation is not a format to trust.
    const auto number = withPoint (juce::String::formatted (placeholder, value), point);
    const int at = text.indexOf (placeholder);
    return at < 0 ? text : text.replaceSection (at, (int) std::strlen (placeholder), number);
}

juce::String CalibrationDistance::rowWithPoint (const juce::String& row, juce::juce_wchar point)
{
    if (point == '.')
        return row;
    juce::StringArray lines;
    lines.addTokens (row, "\n", {});
    for (auto& line : lines)
    {
        const int tab = line.indexOfChar ('\t');
        if (tab >= 0)
            line = line.substring (0, tab) + withPoint (line.substring (tab), point);
    }
    return lines.joinIntoString ("\n");
}

juce::juce_wchar CalibrationDistance::userDecimalPoint()
{
    return VornNumberEditor::decimalPoint();
}
} // namespace Linkora

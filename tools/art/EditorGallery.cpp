// The text, number, spin, selector and time/date widgets of the gallery, in their states:
// empty, filled, selected, focused and disabled.
#include "EditorGallery.h"

#include "core/Language.h"
#include "ui/toolkit/HourSelector.h"
#include "ui/toolkit/TextField.h"
#include "ui/toolkit/VornDateField.h"
#include "ui/toolkit/LapEditor.h"
#include "ui/toolkit/LapUnits.h"
#include "ui/toolkit/VornNumberEditor.h"
#include "ui/toolkit/VornTimeField.h"

namespace Linkora
{
namespace
{
/** Draws the component at (x, y) and returns the x right of it, with a gap. */
int drawAt (juce::Graphics& g, juce::Component& c, int x, int y)
{
    g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds()), x, y);
    return x + c.getWidth() + 10;
}
} // namespace

int drawEditorGallery (juce::Graphics& g, const VornTheme* theme, int x, int y)
{
    // Text editors: empty, filled, part selected, disabled.
    VornTextEditor empty (theme, "text", 130), filled (theme, "text", 130), selected (theme, "text", 130),
        disabled (theme, "text", 130);
    filled.setText ("Morning run", false);
    selected.setText ("Morning run", false);
    selected.setHighlightedRegion (8, 3);
    disabled.setText ("Morning run", false);
    disabled.setEnabled (false);
    int cx = x;
    for (auto* editor : { &empty, &filled, &selected, &disabled })
        cx = drawAt (g, *editor, cx, y);
    int rowHeight = empty.getHeight();
    y += rowHeight + 8;

    // Number editors: a plain number, the points goal, the points goal disabled.
    VornNumberEditor number (theme, "text", 90);
    number.setValue (72.5);
    KinexEditor kinex (theme, "kinex"), kinexOff (theme, "kinex");
    for (auto* goal : { &kinex, &kinexOff })
    {
        goal->maxIntegerDigits = 5;
        goal->maxFractionDigits = 0;
        goal->setValue (2500.0);
    }
    kinexOff.setEnabled (false);
    cx = drawAt (g, number, x, y);
    cx = drawAt (g, kinex, cx, y);
    drawAt (g, kinexOff, cx, y);
    y += kinex.getHeight() + 8;

    // Lap editors as the watch's laps would show them: a distance in miles, in metres, a time.
    LapEditor miles (theme, "gallery.lap.value", 1609, "gallery.lap.units", LapUnits::miles),
        metres (theme, "gallery.lap.value", 400, "gallery.lap.units", LapUnits::metres),
        minutes (theme, "gallery.lap.value", 2, "gallery.lap.units", LapUnits::minutes);
    const struct { LapEditor* editor; int units; double shown; } laps[] = {
        { &miles, LapUnits::miles, 1.5 }, { &metres, LapUnits::metres, 400.0 }, { &minutes, LapUnits::minutes, 2.0 }
    };
    cx = x;
    for (const auto& lap : laps)
    {
        // No device in the gallery: the widget is shown as a device would load it.
        lap.editor->getUnitsCombo().setSelectedItemIndex (lap.units, juce::dontSendNotification);
        const auto digits = LapUnits::digitsFor (lap.units);
        lap.editor->getValueEditor().maxIntegerDigits = digits->integer;
        lap.editor->getValueEditor().maxFractionDigits = digits->fraction;
        lap.editor->getValueEditor().setValue (lap.shown);
        cx = drawAt (g, *lap.editor, cx, y);
    }
    y += miles.getHeight() + 8;

    // Spin cells: normal, focused, disabled; the AM/PM cell.
    VornNumSpin cell (theme, {}, 2, 7, 0, 59, true, true), focused (theme, {}, 2, 30, 0, 59, true, true),
        cellOff (theme, {}, 4, 2013, 2000, 2037, false, false);
    focused.focusGained (juce::Component::focusChangedDirectly);
    cellOff.setEnabled (false);
    VornTxtSpin ampm (theme, {}, translate ("TimeOfDay::AM"), translate ("TimeOfDay::PM"));
    cx = x;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &cell, &focused, &cellOff, &ampm })
        cx = drawAt (g, *c, cx, y);
    y += cell.getHeight() + 8;

    // Hour selectors on both clocks, the second one highlighted.
    HourSelector twelve (theme, false), twentyFour (theme, true);
    std::tm evening {};
    evening.tm_hour = 19;
    twelve.setTime (evening);
    twentyFour.setTime (evening);
    twentyFour.getDisplay()->setHighlighted (true);
    cx = drawAt (g, twelve, x, y);
    drawAt (g, twentyFour, cx, y);
    y += twelve.getHeight() + 8;

    // Time fields on both clocks, a date field, a disabled date field.
    VornTimeField time12 (theme), time24 (theme);
    std::tm moment {};
    moment.tm_hour = 19;
    moment.tm_min = 5;
    moment.tm_sec = 42;
    time12.set24HourMode (false);
    time12.setTime (moment);
    time24.set24HourMode (true);
    time24.setTime (moment);
    time24.getMinuteCell().focusGained (juce::Component::focusChangedDirectly);
    cx = drawAt (g, time12, x, y);
    drawAt (g, time24, cx, y);
    y += time12.getHeight() + 8;

    VornDateField date (theme, "mdy", 2000, 2037), dateOff (theme, "dmy", 2000, 2037);
    std::tm day {};
    day.tm_year = 113;
    day.tm_mon = 6;
    day.tm_mday = 14;
    date.setDate (day);
    dateOff.setDate (day);
    dateOff.setEnabled (false);
    cx = drawAt (g, date, x, y);
    drawAt (g, dateOff, cx, y);
    return y + date.getHeight();
}
} // namespace Linkora

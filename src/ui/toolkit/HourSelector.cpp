/*
 * Offers the 24 hours of a day as a list of texts that a spinner steps through. Both lists, for
 * the 12-hour and the 24-hour clock, are built once in the constructor, and a change of mode swaps
 * the list in use. In both the index is the hour, which is what lets setTime and getTime work
 * without knowing the mode. A step goes through the base class first and then to the two sets of
 * listeners.
 */
#include "HourSelector.h"
#include "SkinPainting.h"
#include "TextField.h"
#include "ThemeRegistry.h"
#include "VornFonts.h"
#include "VornTheme.h"
#include "core/Language.h"


namespace Linkora
{
namespace
{
constexpr int displayMargin = 9;
constexpr int highlightBand = 36;

std::unique_ptr<Spinner> makeHourSpinner()
{
    return std::make_unique<Spinner> (
        "vorn-spinner", Spinner::ImagePair { skinImage ("tv_time_spinup_up_png"), skinImage ("tv_time_spinup_down_png") },
        Spinner::ImagePair { skinImage ("tv_time_spindown_up_png"), skinImage ("tv_time_spindown_down_png") });
}

std::unique_ptr<TextField> makeHourDisplay (const VornTheme* theme)
{
    const auto& themed = themeOrDefault (theme);
    // The sample is a 12-hour text with the translated AM, whichever mode the selector starts in.
    const juce::Font font = VornFonts::fitFontLimited (*themed.getSpinFieldFont(),
                                                       "08 " + translate ("TimeOfDay::AM"), 200, 11.0f,
                                                       VornFonts::tallestInkMode);
    auto display = std::make_unique<TextField> (
        juce::String(), ThreeSlice { skinImage ("tv_time_left_png"), skinImage ("tv_time_center_png"), skinImage ("tv_time_right_png") },
        font, themed.getSpinFieldColour());
    display->setHorizontalMargin (displayMargin);
    display->setHighlightBandHeight (highlightBand);
    return display;
}
} // namespace

juce::StringArray HourSelector::hourTexts (bool twentyFourHours)
{
    juce::StringArray texts;
    const juce::String am = translate ("TimeOfDay::AM"), pm = translate ("TimeOfDay::PM");
    for (int hour = 0; hour < 24; ++hour)
    {
        // Hours 0 and 12 both leave 0 after % 12 and are written as 12: 0 gives "12 AM", 12 gives
        // "12 PM" and 13 gives "01 PM", or "13:00" on the 24-hour clock.
        if (twentyFourHours)
            texts.add (juce::String (hour).paddedLeft ('0', 2) + ":00");
        else
            texts.add (juce::String (hour % 12 == 0 ? 12 : hour % 12).paddedLeft ('0', 2) + " " + (hour < 12 ? am : pm));
    }
    return texts;
}

// The base class needs its spinner and display before any member here exists, hence the free
// functions that make them.
HourSelector::HourSelector (const VornTheme* theme, bool twentyFourHours)
    : Selector (makeHourSpinner(), makeHourDisplay (theme), true), m_24Hours (twentyFourHours)
{
    for (bool mode : { false, true })
        for (const auto& text : hourTexts (mode))
        {
            // m_owned keeps the items of both modes alive as long as the selector; the two lists
            // hold plain pointers to them.
            m_owned.push_back (std::make_unique<SelectionItem> (text));
            (mode ? m_items24 : m_items12).push_back (m_owned.back().get());
        }
    // The display fits the wider of the two lists, so that switching modes keeps the size.
    setItems (&items (! m_24Hours), true);
    // The mode not asked for is measured first, so that the list set last is the one to show. With
    // widths of 62 and 70 the display keeps 70 in either mode.
    const int otherWidth = getDisplay()->getTextAreaWidth();
    setItems (&items (m_24Hours), true);
    getDisplay()->setTextAreaWidth (juce::jmax (otherWidth, getDisplay()->getTextAreaWidth()));
    setSelectedIndex (0);
}

void HourSelector::set24HourMode (bool twentyFourHours)
{
    m_24Hours = twentyFourHours;
    // Passes false, unlike the constructor, to keep the text area's width settled there.
    setItems (&items (m_24Hours), false);
    layout();
}

void HourSelector::setTime (const std::tm& time)
{
    // An hour out of range goes to the nearest end: -1 selects 0 and 24 selects 23. The listeners
    // are told from the spinner handlers, not from here.
    setSelectedIndex (juce::jlimit (0, 23, time.tm_hour));
}

void HourSelector::getTime (std::tm& time) const
{
    // The date fields of the caller's time are left as they are.
    time.tm_hour = getSelectedIndex();
    time.tm_min = 0;
    time.tm_sec = 0;
    time.tm_isdst = 0;
}

void HourSelector::notifyListeners()
{
    m_listeners.call ([this] (HourSelectorListener& l) { l.hourSelectionChanged (*this); });
    m_timeListeners.call ([] (TimeChangedListener& l) { l.timeChanged(); });
}

void HourSelector::spinnerUp (Spinner& spinner)
{
    // The step comes first, so that a listener that calls getTime reads the new hour.
    Selector::spinnerUp (spinner);
    notifyListeners();
}

void HourSelector::spinnerDown (Spinner& spinner)
{
    Selector::spinnerDown (spinner);
    notifyListeners();
}
} // namespace Linkora

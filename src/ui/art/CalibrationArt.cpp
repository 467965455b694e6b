#include "ScreenGroupArt.h"

namespace Linkora::Art
{
namespace
{
// The wrist unit's liquid-crystal display: a grey-green glass with dark segments.
const juce::Colour lcdGlass (0xffc9d3c0);
const juce::Colour lcdInk (0xff262b24);
const juce::Colour bodyTop (0xff4a4d52);
const juce::Colour bodyBottom (0xff24262a);
const juce::Colour bezel (0xff7b7f86);
const juce::Colour strap (0xff3a3c40);
const juce::Colour orange (0xffd3500d);

/** The size of every picture the preview shows on the pictured unit's display. */
constexpr int displayWidth = 76;
constexpr int displayHeight = 40;

/** The unit as the display tab pictures it; its display sits at (112, 114), the TOGGLE
    button 60 pixels above its bottom edge. */
constexpr int renderingWidth = 220;
constexpr int renderingHeight = 240;

juce::Font lcdFont (float height, bool bold)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
}

/** A display picture: the glass, and a text that fills it (a label) or a big number with a
    small unit beside it (a value). */
void paintDisplay (juce::Graphics& g, const Row& row, const juce::String& big, const juce::String& small)
{
    auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) row.width, (float) row.height);
    g.setColour (lcdGlass);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (lcdInk.withAlpha (0.08f));
    g.fillRect (area.reduced (3.0f).withHeight (2.0f));   // the glass's own faint top line
    g.setColour (lcdInk);
    if (small.isEmpty())
    {
        g.setFont (lcdFont (area.getHeight() * 0.55f, true));
        g.drawFittedText (big, area.reduced (3.0f).toNearestInt(), juce::Justification::centred, 1, 0.7f);
        return;
    }
    const auto smallArea = area.removeFromRight (area.getWidth() * 0.26f).reduced (1.0f, 5.0f);
    g.setFont (lcdFont (area.getHeight() * 0.5f, true));
    g.drawFittedText (big, area.reduced (2.0f, 2.0f).toNearestInt(), juce::Justification::centredRight, 1, 0.7f);
    g.setFont (lcdFont (area.getHeight() * 0.24f, false));
    g.drawText (small, smallArea, juce::Justification::bottomLeft, false);
}

void paintRendering (juce::Graphics& g, const Row& row)
{
    const float w = (float) row.width, h = (float) row.height;
    // Straps above and below the case.
    g.setColour (strap);
    g.fillRoundedRectangle (87.0f, 0.0f, 100.0f, 40.0f, 6.0f);
    g.fillRoundedRectangle (87.0f, h - 40.0f, 100.0f, 40.0f, 6.0f);
    // The case.
    const juce::Rectangle<float> body (62.0f, 28.0f, w - 70.0f, h - 56.0f);
    g.setGradientFill (juce::ColourGradient (bodyTop, 0.0f, body.getY(), bodyBottom, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, 26.0f);
    g.setColour (bezel);
    g.drawRoundedRectangle (body.reduced (1.0f), 26.0f, 2.0f);
    // The display's window around (112, 114).
    const juce::Rectangle<float> window (104.0f, 106.0f, (float) displayWidth + 16.0f, (float) displayHeight + 16.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (window, 6.0f);
    g.setColour (lcdGlass.darker (0.2f));
    g.fillRect (112.0f, 114.0f, (float) displayWidth, (float) displayHeight);
    // The maker's orange stripe above the display and the side buttons.
    g.setColour (orange);
    g.fillRoundedRectangle (window.getX() + 8.0f, window.getY() - 18.0f, window.getWidth() - 16.0f, 5.0f, 2.5f);
    g.setColour (bezel);
    g.fillRoundedRectangle (body.getX() - 5.0f, 90.0f, 7.0f, 24.0f, 3.0f);
    g.fillRoundedRectangle (body.getRight() - 2.0f, 90.0f, 7.0f, 24.0f, 3.0f);
}

void paintToggleArrow (juce::Graphics& g, const Row& row)
{
    const float w = (float) row.width, h = (float) row.height;
    juce::Path arrow;
    arrow.addTriangle (w / 2.0f, h, 0.0f, 0.0f, w, 0.0f);
    g.setColour (orange);
    g.fillPath (arrow);
}

/** A row of this group's family, drawn by its own paint function. */
Row groupRow (const std::string& name, int width, int height, std::function<void (juce::Graphics&, const Row&)> paint)
{
    return customRow (name, Family::original, width, height, std::move (paint));
}

Row displayRow (const std::string& name, juce::String big, juce::String small = {})
{
    return groupRow (name, displayWidth, displayHeight,
                      [big, small] (juce::Graphics& g, const Row& row) { paintDisplay (g, row, big, small); });
}
} // namespace

// The pictures of the shoe-sensor unit's display tab and the calibration screens.
void addCalibrationArt (std::vector<Row>& rows)
{
    rows.push_back (groupRow ("dalrit_rendering_png", renderingWidth, renderingHeight, paintRendering));
    rows.push_back (groupRow ("toggle_arrow_png", 14, 9, paintToggleArrow));

    // The label of each metric, then its sample value.
    rows.push_back (displayRow ("display_mile_png", "MILE"));
    rows.push_back (displayRow ("display_km_png", "KM"));
    rows.push_back (displayRow ("display_pace_png", "PACE"));
    rows.push_back (displayRow ("display_chrn_png", "CHRN"));
    rows.push_back (displayRow ("display_bpm_png", "BPM"));
    rows.push_back (displayRow ("display_cal_png", "CAL"));
    rows.push_back (displayRow ("display_time_png", "TIME"));
    rows.push_back (displayRow ("display_mile_329_png", "3.29", "DST"));
    rows.push_back (displayRow ("display_pace_758_png", "7:58", "/MI"));
    rows.push_back (displayRow ("display_chrn_2205_png", "22:05", ""));
    rows.push_back (displayRow ("display_bpm135_png", "135", "BPM"));
    rows.push_back (displayRow ("display_cal215_png", "215", "CAL"));
    rows.push_back (displayRow ("display_1200_png", "12:00", "PM"));
}
} // namespace Linkora::Art

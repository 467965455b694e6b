#include "ScreenGroupArt.h"

namespace Linkora::Art
{
namespace
{
const juce::Colour white (255, 255, 255), blue (0, 118, 220), darkBlue (0, 84, 166), grey218 (218, 218, 218),
    grey238 (238, 238, 238), grey169 (169, 169, 169), grey102 (102, 102, 102), grey51 (51, 51, 51), bandGrey (58, 62, 68),
    bandEdge (30, 32, 36), skin (233, 196, 166), skinShade (205, 162, 128);

/** A row of this group's family, drawn by its own paint function. */
Row groupRow (const std::string& name, int width, int height, std::function<void (juce::Graphics&, const Row&)> paint)
{
    return customRow (name, Family::wristband, width, height, std::move (paint));
}

/** A rounded push-button face of the whole set's width, of which each slice shows its part. */
void paintButtonSlice (juce::Graphics& g, const Row& row)
{
    const auto face = juce::Rectangle<float> (0.0f, 0.0f, (float) row.setWidth, (float) row.height).reduced (0.5f);
    g.addTransform (juce::AffineTransform::translation ((float) -row.sliceStart, 0.0f));
    g.setGradientFill (juce::ColourGradient (row.paint.top, 0.0f, 0.0f, row.paint.bottom, 0.0f, (float) row.height, false));
    g.fillRoundedRectangle (face, (float) row.level);
    g.setColour (row.paint.outline);
    g.drawRoundedRectangle (face, (float) row.level, 1.0f);
}

/** Left, centre and right slices of a push button: 10 + 56 + 10 pixels wide. */
void addButtonSlices (std::vector<Row>& rows, const std::string& prefix, const std::string& state, int height, const Paint& paint)
{
    const char* const names[3] = { "left", "center", "right" };
    const int widths[3] = { 10, 56, 10 };
    int start = 0;
    for (int i = 0; i < 3; ++i)
    {
        Row row = groupRow (prefix + state + "_" + names[i] + "_png", widths[i], height, paintButtonSlice);
        row.paint = paint;
        row.level = 5;
        row.setWidth = 76;
        row.sliceStart = start;
        row.rightEnd = widths[2];
        rows.push_back (row);
        start += widths[i];
    }
}

/** A forearm seen from above, lying across the picture with the hand at the outer side (the
    left hand to the left), the band on the wrist and its display toward the hand. */
void paintOrientation (juce::Graphics& g, const Row& row, bool leftHand)
{
    const float w = (float) row.width, h = (float) row.height;
    if (! leftHand)
        g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (w, 0.0f));
    // The hand at the left, the arm running off to the right.
    g.setGradientFill (juce::ColourGradient (skin, 0.0f, h * 0.2f, skinShade, 0.0f, h * 0.85f, false));
    g.fillEllipse (w * 0.02f, h * 0.18f, w * 0.30f, h * 0.64f);
    g.fillRoundedRectangle (w * 0.18f, h * 0.28f, w * 0.82f, h * 0.44f, h * 0.12f);
    g.setColour (skinShade);
    g.fillEllipse (w * 0.12f, h * 0.04f, w * 0.12f, h * 0.26f);  // thumb
    // The band across the wrist.
    const auto band = juce::Rectangle<float> (w * 0.38f, h * 0.16f, w * 0.20f, h * 0.68f);
    g.setColour (bandGrey);
    g.fillRoundedRectangle (band, w * 0.04f);
    g.setColour (bandEdge);
    g.drawRoundedRectangle (band, w * 0.04f, 1.0f);
    g.setColour (blue.brighter (0.3f));
    for (int i = 0; i < 4; ++i)
        g.fillRect (band.getX() + band.getWidth() * 0.3f, band.getY() + band.getHeight() * (0.18f + 0.16f * (float) i),
                    band.getWidth() * 0.4f, band.getHeight() * 0.1f);
}

/** The loop of the band around tomorrow's goal: a wide ring with a grey track and a blue arc. */
void paintGoalLoop (juce::Graphics& g, const Row& row)
{
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) row.width, (float) row.height).reduced (8.0f);
    const float thickness = 14.0f;
    const auto ring = area.reduced (thickness / 2.0f);
    const float corner = ring.getHeight() / 2.0f;
    g.setColour (grey238);
    g.drawRoundedRectangle (ring, corner, thickness);
    juce::Path track;
    track.addRoundedRectangle (ring, corner);
    juce::Path arc;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (arc, track);
    g.saveState();
    g.reduceClipRegion (juce::Rectangle<int> (0, 0, row.width * 3 / 4, row.height));
    g.setGradientFill (juce::ColourGradient (blue, area.getX(), 0.0f, darkBlue, area.getRight(), 0.0f, false));
    g.fillPath (arc);
    g.restoreState();
    g.setColour (grey218);
    g.drawRoundedRectangle (area, corner + thickness / 2.0f, 1.0f);
    g.drawRoundedRectangle (ring.reduced (thickness / 2.0f), juce::jmax (1.0f, corner - thickness / 2.0f), 1.0f);
}

/** The band seen from its side, closed as worn, with its display lit. */
void paintProfileBand (juce::Graphics& g, const Row& row)
{
    const float w = (float) row.width, h = (float) row.height;
    const auto outer = juce::Rectangle<float> (w * 0.08f, h * 0.06f, w * 0.84f, h * 0.88f);
    const float thickness = w * 0.13f;
    g.setColour (juce::Colours::black.withAlpha (0.12f));
    g.fillEllipse (outer.getX() + 6.0f, outer.getBottom() - 10.0f, outer.getWidth() - 12.0f, 14.0f);
    g.setGradientFill (juce::ColourGradient (bandGrey.brighter (0.4f), 0.0f, outer.getY(), bandEdge, 0.0f, outer.getBottom(), false));
    g.drawEllipse (outer.reduced (thickness / 2.0f), thickness);
    g.setColour (bandEdge);
    g.drawEllipse (outer, 1.5f);
    g.drawEllipse (outer.reduced (thickness), 1.5f);
    // The display along the top of the band.
    const auto display = juce::Rectangle<float> (w * 0.30f, outer.getY() + thickness * 0.22f, w * 0.40f, thickness * 0.56f);
    g.setColour (juce::Colour (18, 20, 24));
    g.fillRoundedRectangle (display, 3.0f);
    g.setColour (blue.brighter (0.35f));
    for (int i = 0; i < 8; ++i)
        g.fillEllipse (display.getX() + 4.0f + (float) i * (display.getWidth() - 8.0f) / 8.0f, display.getCentreY() - 2.0f, 4.0f, 4.0f);
    // The clasp at the bottom.
    g.setColour (grey169);
    g.fillRoundedRectangle (w * 0.42f, outer.getBottom() - thickness * 0.9f, w * 0.16f, thickness * 0.8f, 3.0f);
}
} // namespace

// The pictures of the wristbands' settings tabs.
void addWristbandTabArt (std::vector<Row>& rows)
{
    const Paint lightFace { white, grey238, grey169, grey51 };
    const Paint lightPressed { grey218, grey238, grey102, grey51 };
    addButtonSlices (rows, "tv_customize_save_", "up", 32, lightFace);
    addButtonSlices (rows, "tv_customize_save_", "down", 32, lightPressed);
    addButtonSlices (rows, "tv_saved_", "up", 34, lightFace);
    addButtonSlices (rows, "tv_saved_", "down", 34, lightPressed);

    rows.push_back (groupRow ("tv_band_orientation_left_png", 64, 34, [] (juce::Graphics& g, const Row& row) { paintOrientation (g, row, true); }));
    rows.push_back (groupRow ("tv_band_orientation_right_png", 64, 34, [] (juce::Graphics& g, const Row& row) { paintOrientation (g, row, false); }));
    rows.push_back (groupRow ("daily_goal_loop_png", 250, 170, paintGoalLoop));
    rows.push_back (groupRow ("torvane_profile_page_png", 210, 200, paintProfileBand));
}
} // namespace Linkora::Art

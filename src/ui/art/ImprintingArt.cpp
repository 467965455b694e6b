/*
 * Appends the wristband family's tour and set-up pictures to the caller's row list, each as a
 * name, a size and a paint function. Nothing is drawn while the rows are built; a row's function
 * runs later with a graphics context already scaled, so the painters measure everything in the
 * row's own width and height. The band, arrow-button and button-slice painters are shared by
 * several rows, while one-off pictures are painted by lambdas in place. Shapes are painted back to
 * front, so the order of the calls inside a painter decides what stays visible.
 */
#include "ScreenGroupArt.h"

namespace Linkora::Art
{
namespace
{
// Being at namespace scope, these can be used inside the row lambdas without being captured.
const juce::Colour white (255, 255, 255), paper (250, 251, 252), line (218, 221, 223), grey (119, 119, 119),
    darkGrey (73, 72, 72), blue (0, 118, 220), lightBlue (214, 233, 250), green (0, 150, 57);

/** A row of this group's family, drawn by its own paint function. */
Row groupRow (const std::string& name, int width, int height, std::function<void (juce::Graphics&, const Row&)> paint)
{
    return customRow (name, Family::wristband, width, height, std::move (paint));
}

juce::Rectangle<float> areaOf (const Row& row) { return { 0.0f, 0.0f, (float) row.width, (float) row.height }; }

/** The band seen from the side: a dark strap closed into a ring, its display lit in blue. */
void paintBand (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The ellipse's stroke is centred on its edge, so half the strap's thickness falls outside the
    // ring, and this inset leaves room for it. In a 240 by 96 area the ring is about 73 high and
    // the strap 16 thick: 8 go outwards, within a margin of 11.5. An area much taller than wide
    // would clip the strap at the sides.
    const auto ring = area.reduced (area.getWidth() * 0.08f, area.getHeight() * 0.12f);
    g.setColour (darkGrey);
    g.drawEllipse (ring, ring.getHeight() * 0.22f);
    // As high as the strap is thick and centred almost on the ring's top edge, so the display
    // appears set into the strap.
    const auto display = juce::Rectangle<float> (ring.getWidth() * 0.46f, ring.getHeight() * 0.22f)
                             .withCentre ({ ring.getCentreX(), ring.getY() + ring.getHeight() * 0.02f });
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (display, display.getHeight() * 0.4f);
    g.setColour (blue);
    const float dot = display.getHeight() * 0.28f;
    // Dot centres run from 0.15 to 0.85 of the display's width in steps of 0.175, which keeps the
    // row symmetrical about the middle.
    for (int i = 0; i < 5; ++i)
        g.fillEllipse (display.getX() + display.getWidth() * (0.15f + 0.175f * (float) i) - dot / 2, display.getCentreY() - dot / 2, dot, dot);
}

/** A round arrow button of the tour; `down` is the pressed face. */
void paintArrowButton (juce::Graphics& g, const Row& row, bool pointsRight, bool down)
{
    const auto face = areaOf (row).reduced (1.0f);
    g.setColour (down ? blue.darker (0.2f) : blue);
    g.fillEllipse (face);
    g.setColour (white);
    juce::Path chevron;
    const float cx = face.getCentreX(), cy = face.getCentreY(), s = face.getWidth() * 0.18f;
    // Mirrors the chevron's x offsets about the centre, so one path serves both directions.
    const float dir = pointsRight ? 1.0f : -1.0f;
    chevron.startNewSubPath (cx - dir * s * 0.6f, cy - s * 1.2f);
    chevron.lineTo (cx + dir * s * 0.8f, cy);
    chevron.lineTo (cx - dir * s * 0.6f, cy + s * 1.2f);
    g.strokePath (chevron, juce::PathStrokeType (face.getWidth() * 0.09f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** One slice of the END OF TOUR button: the whole face is drawn and the slice cut from it. */
void paintTourButtonSlice (juce::Graphics& g, const Row& row, int sliceStart, int setWidth)
{
    g.saveState();
    // The clip must come before the translation, while coordinates are still the slice's own; set
    // afterwards, it would move left along with the face.
    g.reduceClipRegion (0, 0, row.width, row.height);
    // Shifts the set so that this slice's part lands at x = 0: with a start of 18, the set's
    // columns 18 to 32 fill the right slice's 0 to 14.
    g.addTransform (juce::AffineTransform::translation ((float) -sliceStart, 0.0f));
    // The half-pixel inset keeps the one-pixel outline, centred on this edge, wholly inside the
    // picture.
    const juce::Rectangle<float> face (0.5f, 0.5f, (float) setWidth - 1.0f, (float) row.height - 1.0f);
    g.setGradientFill (juce::ColourGradient::vertical (white, face.getY(), juce::Colour (238, 238, 236), face.getBottom()));
    g.fillRoundedRectangle (face, face.getHeight() / 2);
    g.setColour (line.darker (0.1f));
    g.drawRoundedRectangle (face, face.getHeight() / 2, 1.0f);
    g.restoreState();
}
} // namespace

// The pictures of setting a band up: the tour pages.
void addImprintingArt (std::vector<Row>& rows)
{
    rows.push_back (groupRow ("tv_tours_bg_png", 574, 380, [] (juce::Graphics& g, const Row& row) {
        const auto area = areaOf (row);
        g.setGradientFill (juce::ColourGradient::vertical (white, 0.0f, paper, area.getBottom()));
        g.fillRect (area);
        g.setColour (line);
        // The last pixel row is height - 1; a line at the height itself would fall outside the
        // picture.
        g.drawHorizontalLine (row.height - 1, 0.0f, area.getRight());
        g.drawVerticalLine (0, 0.0f, area.getBottom());
    }));

    for (const bool right : { false, true })
        for (const bool down : { false, true })
        {
            const std::string name = std::string ("tv_tour_") + (right ? "next" : "back") + "_btn_" + (down ? "down" : "up") + "_png";
            // The flags are captured by value because the painter outlives the loop that sets
            // them.
            rows.push_back (groupRow (name, 38, 38, [right, down] (juce::Graphics& g, const Row& row) {
                paintArrowButton (g, row, right, down);
            }));
        }

    rows.push_back (groupRow ("tv_tour_welcome_band_png", 240, 96, [] (juce::Graphics& g, const Row& row) {
        paintBand (g, areaOf (row));
    }));
    rows.push_back (groupRow ("tv_first_imprint_band_png", 320, 150, [] (juce::Graphics& g, const Row& row) {
        const auto area = areaOf (row);
        // The band keeps the left 60 percent, 192 of 320 pixels, and the screen is centred at 80
        // percent of the width, in the part left free.
        paintBand (g, area.withTrimmedRight (area.getWidth() * 0.4f));
        // The band plugged into the computer: a cable to a screen showing the set-up page.
        const auto screen = juce::Rectangle<float> (area.getWidth() * 0.34f, area.getHeight() * 0.5f)
                                .withCentre ({ area.getWidth() * 0.8f, area.getCentreY() });
        g.setColour (darkGrey);
        g.drawRoundedRectangle (screen, 4.0f, 3.0f);
        g.setColour (lightBlue);
        g.fillRect (screen.reduced (6.0f));
        g.setColour (blue);
        // Each pass takes its strip from a fresh copy of the inset screen, so only the translation
        // moves the bars down, 12 pixels at a time, while their widths shrink from 0.6 to 0.45 to
        // 0.3 of the screen's.
        for (int i = 0; i < 3; ++i)
            g.fillRect (screen.reduced (12.0f).removeFromTop (6.0f).translated (0.0f, 12.0f * (float) i).withWidth (screen.getWidth() * (0.6f - 0.15f * (float) i)));
        g.setColour (grey);
        // Starts at x = 176, within the strap's right side, and ends at the screen's left edge, so
        // no gap shows at either end.
        g.drawLine (area.getWidth() * 0.55f, area.getCentreY(), screen.getX(), area.getCentreY(), 2.0f);
    }));

    rows.push_back (groupRow ("tv_tour_check_png", 20, 20, [] (juce::Graphics& g, const Row& row) {
        const auto face = areaOf (row).reduced (1.0f);
        g.setColour (green);
        g.fillEllipse (face);
        juce::Path tick;
        tick.startNewSubPath (face.getX() + face.getWidth() * 0.25f, face.getCentreY());
        tick.lineTo (face.getX() + face.getWidth() * 0.44f, face.getY() + face.getHeight() * 0.7f);
        tick.lineTo (face.getX() + face.getWidth() * 0.76f, face.getY() + face.getHeight() * 0.3f);
        g.setColour (white);
        g.strokePath (tick, juce::PathStrokeType (face.getWidth() * 0.13f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }));

    rows.push_back (groupRow ("tv_tour_care_water_lg_png", 150, 80, [] (juce::Graphics& g, const Row& row) {
        // Drops over the band: keep it out of water.
        const auto area = areaOf (row);
        // The band starts at y = 28 of 80, and the drops end at y = 24, so the two don't overlap.
        paintBand (g, area.withTrimmedTop (area.getHeight() * 0.35f));
        g.setColour (blue);
        for (int i = 0; i < 3; ++i)
        {
            juce::Path drop;
            const float x = area.getWidth() * (0.3f + 0.2f * (float) i), h = area.getHeight() * 0.3f;
            drop.startNewSubPath (x, 2.0f);
            // Two mirrored curves, down one side and back up the other, return to the starting
            // point and so close the drop.
            drop.quadraticTo (x + h * 0.45f, h * 0.7f, x, h);
            drop.quadraticTo (x - h * 0.45f, h * 0.7f, x, 2.0f);
            g.fillPath (drop);
        }
    }));
    rows.push_back (groupRow ("tv_tour_care_hand_fit_png", 150, 88, [] (juce::Graphics& g, const Row& row) {
        // A wrist with the band worn snug above the wrist bone.
        const auto area = areaOf (row);
        juce::Path arm;
        // The corner radius is half the arm's height, which makes both ends fully round.
        arm.addRoundedRectangle (area.getWidth() * 0.08f, area.getHeight() * 0.3f, area.getWidth() * 0.84f, area.getHeight() * 0.4f,
                                 area.getHeight() * 0.2f);
        g.setColour (juce::Colour (236, 214, 196));
        g.fillPath (arm);
        g.setColour (darkGrey);
        // Painted after the arm and taller than it, so the band covers the wrist and stands out
        // above and below.
        g.fillRoundedRectangle (area.getWidth() * 0.42f, area.getHeight() * 0.22f, area.getWidth() * 0.14f, area.getHeight() * 0.56f, 4.0f);
        g.setColour (blue);
        g.fillRect (area.getWidth() * 0.46f, area.getHeight() * 0.25f, area.getWidth() * 0.06f, area.getHeight() * 0.08f);
    }));
    rows.push_back (groupRow ("tv_tour_support_png", 110, 110, [] (juce::Graphics& g, const Row& row) {
        // A speech bubble with a question mark: where to ask.
        const auto face = areaOf (row).reduced (6.0f).withTrimmedBottom (14.0f);
        g.setColour (lightBlue);
        g.fillRoundedRectangle (face, 14.0f);
        juce::Path tail;
        // The tail's base lies one pixel inside the bubble, so the two fills overlap without a
        // seam; its tip uses the space trimmed from the bottom.
        tail.addTriangle (face.getX() + 20.0f, face.getBottom() - 1.0f, face.getX() + 44.0f, face.getBottom() - 1.0f,
                          face.getX() + 18.0f, face.getBottom() + 13.0f);
        g.fillPath (tail);
        g.setColour (blue);
        g.setFont (juce::Font (face.getHeight() * 0.7f, juce::Font::bold));
        g.drawText ("?", face, juce::Justification::centred, false);
    }));

    // The painter below reads both constants without capturing them, which compiles only while
    // they stay const with constant initialisers.
    const int ends = 14, centre = 4;
    const char* const slices[3] = { "left", "ctr", "right" };
    const int widths[3] = { ends, centre, ends };
    int start = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Each row keeps its own offset, 0, 14 or 18, while the running start moves on; the
        // offsets and the total of 32 must agree with the widths, or the joined slices won't
        // match.
        const int sliceStart = start;
        rows.push_back (groupRow (std::string ("tv_tour_customize_button_") + slices[i] + "_png", widths[i], 38,
                                   [sliceStart] (juce::Graphics& g, const Row& row) {
                                       paintTourButtonSlice (g, row, sliceStart, 2 * ends + centre);
                                   }));
        start += widths[i];
    }
}
} // namespace Linkora::Art

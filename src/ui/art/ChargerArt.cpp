#include "ScreenGroupArt.h"

#include <cmath>
#include <cstdio>

namespace Linkora::Art
{
namespace
{
// Sizes the charger's screens lay themselves out by: a bay's charger picture, the puck (the
// LED frames are drawn over it, the same size) and the information box's puck, which leaves
// room on its left for the LED's glow.
constexpr int chargerWidth = 170, chargerHeight = 120;
constexpr int puckWidth = 60, puckHeight = 108;
constexpr int infoPuckOffset = 10;
constexpr int welcomeWidth = 500, welcomeHeight = 320;
/** Frames of one LED pulse; the brightest is frame 34, the first is dark. */
constexpr int pulseFrames = 65;

// Where the LED sits on the puck.
constexpr float ledX = 30.0f, ledY = 22.0f, ledRadius = 6.0f;

const juce::Colour grey46 (46, 46, 46), grey73 (73, 73, 73), grey89 (89, 89, 89), grey119 (119, 119, 119);
const juce::Colour grey197 (197, 197, 197), white (255, 255, 255);
const juce::Colour green (98, 186, 70), darkGreen (28, 74, 36), red (224, 52, 36), yellow (242, 196, 34);

Row chargerRow (std::string name, int width, int height, Paint paint, int level,
                std::function<void (juce::Graphics&, const Row&)> paintFunction)
{
    Row row = customRow (std::move (name), Family::charger, width, height, std::move (paintFunction));
    row.paint = paint;
    row.level = level;
    return row;
}

/** The charger with an empty cradle; the bay's number on its base. */
void paintCharger (juce::Graphics& g, const Row& row)
{
    const auto& p = row.paint;
    const juce::Rectangle<float> base (4.0f, 40.0f, (float) row.width - 8.0f, (float) row.height - 48.0f);
    g.setColour (juce::Colours::black.withAlpha (0.12f));
    g.fillRoundedRectangle (base.translated (0.0f, 3.0f), 14.0f);
    g.setGradientFill (juce::ColourGradient::vertical (p.top, base.getY(), p.bottom, base.getBottom()));
    g.fillRoundedRectangle (base, 14.0f);
    g.setColour (p.outline);
    g.drawRoundedRectangle (base.reduced (0.5f), 14.0f, 1.0f);

    // The cradle a puck stands in: a dark recess across the top of the base.
    const juce::Rectangle<float> cradle (base.getCentreX() - 40.0f, base.getY() - 30.0f, 80.0f, 48.0f);
    g.setGradientFill (juce::ColourGradient::vertical (p.bottom, cradle.getY(), p.top, cradle.getBottom()));
    g.fillRoundedRectangle (cradle, 10.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (cradle.reduced (8.0f, 6.0f).withTrimmedBottom (10.0f), 6.0f);

    // The power light and the bay number.
    g.setColour (p.mark);
    g.fillEllipse (base.getRight() - 22.0f, base.getBottom() - 20.0f, 8.0f, 8.0f);
    g.setColour (p.mark.withAlpha (0.85f));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::bold));
    g.drawText (juce::String (row.level), base.withTrimmedTop (base.getHeight() - 34.0f).withTrimmedLeft (16.0f).toNearestInt(),
                juce::Justification::centredLeft, false);
}

/** A puck standing upright, its LED window dark; `left` leaves room beside it. */
void paintPuckAt (juce::Graphics& g, const Paint& p, float left)
{
    const juce::Rectangle<float> body (left + 6.0f, 2.0f, (float) puckWidth - 12.0f, (float) puckHeight - 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.15f));
    g.fillRoundedRectangle (body.translated (1.5f, 2.5f), 20.0f);
    g.setGradientFill (juce::ColourGradient::horizontal (p.top, body.getX(), p.bottom, body.getRight()));
    g.fillRoundedRectangle (body, 20.0f);
    g.setColour (p.outline);
    g.drawRoundedRectangle (body.reduced (0.5f), 20.0f, 1.0f);
    // The face and its ribs.
    g.setColour (p.top.brighter (0.25f).withAlpha (0.6f));
    g.fillRoundedRectangle (body.reduced (8.0f, 38.0f).translated (0.0f, 16.0f), 6.0f);
    g.setColour (p.outline.withAlpha (0.6f));
    for (int rib = 0; rib < 3; ++rib)
    {
        const float y = body.getBottom() - 22.0f - 7.0f * (float) rib;
        g.drawHorizontalLine ((int) y, body.getX() + 12.0f, body.getRight() - 12.0f);
    }
    // The LED window.
    g.setColour (p.mark);
    g.fillEllipse (left + ledX - ledRadius - 2.0f, ledY - ledRadius - 2.0f, 2.0f * ledRadius + 4.0f, 2.0f * ledRadius + 4.0f);
}

void paintPuck (juce::Graphics& g, const Row& row) { paintPuckAt (g, row.paint, (float) row.level); }

/** How bright frame `frame` (1 to pulseFrames) of a pulse is: dark at the first frame, full at 34. */
float pulseBrightness (int frame)
{
    return (float) std::sin (juce::MathConstants<double>::pi * (double) (frame - 1) / (double) (pulseFrames + 1));
}

/** One LED frame over the puck: only the LED and its glow, the rest transparent. */
void paintLed (juce::Graphics& g, const Row& row)
{
    const float brightness = pulseBrightness (row.level);
    const juce::Colour lit = row.paint.mark;
    const juce::Colour dark (40, 40, 40);
    if (brightness > 0.02f)
    {
        const float glow = ledRadius + 10.0f * brightness;
        g.setGradientFill (juce::ColourGradient (lit.withAlpha (0.55f * brightness), ledX, ledY, lit.withAlpha (0.0f), ledX + glow,
                                                 ledY, true));
        g.fillEllipse (ledX - glow, ledY - glow, 2.0f * glow, 2.0f * glow);
    }
    g.setColour (dark.interpolatedWith (lit, brightness));
    g.fillEllipse (ledX - ledRadius, ledY - ledRadius, 2.0f * ledRadius, 2.0f * ledRadius);
    g.setColour (white.withAlpha (0.35f + 0.4f * brightness));
    g.fillEllipse (ledX - ledRadius * 0.45f, ledY - ledRadius * 0.6f, ledRadius * 0.6f, ledRadius * 0.45f);
}

/** The welcome box's picture: two pucks in their charger on a dark green ground; the box
    writes its heading and text over it. */
void paintWelcome (juce::Graphics& g, const Row& row)
{
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) row.width, (float) row.height);
    g.setGradientFill (juce::ColourGradient::vertical (row.paint.top, 0.0f, row.paint.bottom, area.getBottom()));
    g.fillRoundedRectangle (area, 10.0f);
    const Paint puck { grey89, grey46, juce::Colours::black, juce::Colour (30, 30, 30) };
    const float centre = area.getCentreX();
    for (const float x : { centre - 70.0f, centre + 10.0f })
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (x, 96.0f));
        paintPuckAt (g, puck, 0.0f);
        Row led;
        led.paint.mark = green;
        led.level = 34;
        paintLed (g, led);
    }
    g.setColour (row.paint.outline);
    g.fillRoundedRectangle (centre - 110.0f, 186.0f, 220.0f, 16.0f, 8.0f);
}
} // namespace

// The pictures of the sensor-puck charger's body, pucks and LED frames.
void addChargerArt (std::vector<Row>& rows)
{
    const Paint charger { grey73, grey46, juce::Colour (26, 26, 26), green };
    for (int bay = 1; bay <= 2; ++bay)
    {
        char name[32];
        std::snprintf (name, sizeof (name), "zyl_charger%02d_png", bay);
        rows.push_back (chargerRow (name, chargerWidth, chargerHeight, charger, bay, paintCharger));
    }

    const Paint puck { grey119, grey73, grey46, juce::Colour (30, 30, 30) };
    rows.push_back (chargerRow ("zyl_sensor_png", puckWidth, puckHeight, puck, 0, paintPuck));
    rows.push_back (chargerRow ("zyl_sensor_info_png", puckWidth + infoPuckOffset, puckHeight, puck, infoPuckOffset, paintPuck));

    // The LED's three pulses, frame by frame; the steady and blinking lights reuse green frames.
    const std::pair<char, juce::Colour> pulses[] = { { 'r', red }, { 'y', yellow }, { 'g', green } };
    for (const auto& [letter, colour] : pulses)
        for (int frame = 1; frame <= pulseFrames; ++frame)
        {
            char name[32];
            std::snprintf (name, sizeof (name), "zyl_led_%c%04d_png", letter, frame);
            rows.push_back (chargerRow (name, puckWidth, puckHeight, { colour, colour, colour, colour }, frame, paintLed));
        }

    rows.push_back (chargerRow ("zyl_welcome_png", welcomeWidth, welcomeHeight, { green.darker (0.6f), darkGreen, grey197, white },
                               0, paintWelcome));
}
} // namespace Linkora::Art

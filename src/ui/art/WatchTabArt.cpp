#include "ScreenGroupArt.h"

namespace Linkora::Art
{
namespace
{
// The simulated watch: its picture, the screen it shows the stats on and the faces of those
// stats. The screen is 72 x 50 at (69, 72) of the watch picture: a line of status icons on
// top, the stat loop's line below it (the rollers, 18 rows from screen row 9) and the
// favourite stat large at the bottom. Every face comes in a normal (dark on the light screen)
// and a reversed (light on the dark screen) form.
constexpr int screenWidth = 72, screenHeight = 50;
constexpr int stripWidth = 70, stripHeight = 28, bandTop = 10;  // the band the screen cuts from a strip
constexpr int captionHeight = 21;

const juce::Colour ink (38, 44, 38), lightInk (246, 246, 240), lcd (206, 216, 200), darkScreen (24, 26, 24),
    caseTop (84, 84, 88), caseBottom (40, 40, 44), strap (58, 58, 62), rim (150, 150, 154), orange (244, 41, 0);

enum Face
{
    favourite,   // the favourite stat: a small name over a large value, bottom of the screen
    strip,       // the loop line's value
    label,       // the loop line's stat name, rolled in before the value
    caption,     // "AVG" beside the name of an average stat
    statusIcons  // satellite, shoe and heart
};

juce::Font screenFont (float height, bool bold = true)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
}

/** Row::text holds the face's words: "name|value|unit" for a favourite, the text otherwise. */
void paintFace (juce::Graphics& g, const Row& row)
{
    g.setColour (row.paint.mark);
    const auto parts = juce::StringArray::fromTokens (juce::String (row.text), "|", {});
    switch ((Face) row.level)
    {
        case favourite:
        {
            g.setFont (screenFont (7.0f));
            g.drawText (parts[0], 3, 27, screenWidth - 6, 7, juce::Justification::centredLeft, false);
            const auto value = screenFont (16.0f);
            g.setFont (value);
            g.drawText (parts[1], 3, 33, screenWidth - 6, 16, juce::Justification::centredLeft, false);
            g.setFont (screenFont (8.0f, false));
            g.drawText (parts[2], 6 + value.getStringWidth (parts[1]), 39, 30, 9, juce::Justification::centredLeft, false);
            break;
        }
        case strip:
            g.setFont (screenFont (12.0f));
            g.drawText (row.text, 2, bandTop, stripWidth - 4, stripHeight - bandTop, juce::Justification::centredLeft, false);
            break;
        case label:
            g.setFont (screenFont (10.0f));
            g.drawText (row.text, 2, bandTop, stripWidth - 4, stripHeight - bandTop, juce::Justification::centredLeft, false);
            break;
        case caption:
            g.setFont (screenFont (7.0f));
            g.drawText (row.text, stripWidth - 24, 8, 22, 12, juce::Justification::centredRight, false);
            break;
        case statusIcons:
        {
            // A satellite dish, a shoe and a heart, each about 7 pixels high.
            juce::Path dish;
            dish.addCentredArc (6.0f, 2.0f, 4.0f, 4.0f, 0.0f, juce::MathConstants<float>::pi * 0.5f,
                                juce::MathConstants<float>::pi * 1.5f, true);
            dish.closeSubPath();
            g.fillPath (dish);
            g.fillRect (5.5f, 5.0f, 1.0f, 3.0f);
            juce::Path shoe;
            shoe.startNewSubPath (14.0f, 2.0f);
            shoe.lineTo (17.0f, 2.0f);
            shoe.lineTo (18.0f, 4.5f);
            shoe.lineTo (22.0f, 5.5f);
            shoe.lineTo (22.0f, 8.0f);
            shoe.lineTo (14.0f, 8.0f);
            shoe.closeSubPath();
            g.fillPath (shoe);
            juce::Path heart;
            heart.startNewSubPath (30.0f, 8.0f);
            heart.cubicTo (24.0f, 4.0f, 27.0f, -1.0f, 30.0f, 2.5f);
            heart.cubicTo (33.0f, -1.0f, 36.0f, 4.0f, 30.0f, 8.0f);
            g.fillPath (heart);
            // The battery at the right end.
            g.drawRect (58.0f, 2.0f, 10.0f, 6.0f, 1.0f);
            g.fillRect (68.0f, 4.0f, 1.5f, 2.0f);
            g.fillRect (60.0f, 4.0f, 6.0f, 2.0f);
            break;
        }
    }
}

void paintReversedBackground (juce::Graphics& g, const Row& row)
{
    g.setColour (darkScreen);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) row.width, (float) row.height, 2.0f);
}

/** The watch: straps, the case, the light screen and a mark under it; the two buttons are
    components of their own on its left side. */
void paintWatch (juce::Graphics& g, const Row& row)
{
    g.setColour (strap);
    g.fillRoundedRectangle (75.0f, 0.0f, 60.0f, 60.0f, 6.0f);
    g.fillRoundedRectangle (75.0f, 134.0f, 60.0f, (float) row.height - 134.0f, 6.0f);
    g.setColour (strap.brighter (0.2f));
    for (float y = 10.0f; y < 40.0f; y += 8.0f)
        g.fillRect (80.0f, y, 50.0f, 2.0f);
    for (float y = 170.0f; y < (float) row.height - 10.0f; y += 8.0f)
        g.fillRect (80.0f, y, 50.0f, 2.0f);

    const juce::Rectangle<float> body (52.0f, 42.0f, 106.0f, 110.0f);
    g.setGradientFill (juce::ColourGradient::vertical (caseTop, body.getY(), caseBottom, body.getBottom()));
    g.fillRoundedRectangle (body, 18.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (body.reduced (1.0f), 18.0f, 2.0f);

    const juce::Rectangle<float> screen (69.0f, 72.0f, (float) screenWidth, (float) screenHeight);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (screen.expanded (3.0f), 4.0f);
    g.setColour (lcd);
    g.fillRoundedRectangle (screen, 2.0f);

    g.setColour (orange);
    g.setFont (screenFont (8.0f));
    g.drawText ("KESTROW", juce::Rectangle<float> (69.0f, 128.0f, (float) screenWidth, 10.0f), juce::Justification::centred, false);
    g.setColour (rim);
    g.drawText ("GPS", juce::Rectangle<float> (69.0f, 52.0f, (float) screenWidth, 10.0f), juce::Justification::centred, false);
}

Row custom (const std::string& name, int width, int height, std::function<void (juce::Graphics&, const Row&)> paint,
            juce::Colour colour = ink, int face = 0, const std::string& text = {})
{
    Row row = customRow (name, Family::original, width, height, std::move (paint));
    row.paint = { colour, colour, colour, colour };
    row.level = face;
    row.text = text;
    return row;
}

/** A face in its normal and reversed forms: stem + "_png" and stem + "_reversed_png". */
void addFace (std::vector<Row>& rows, const std::string& stem, Face face, const std::string& text)
{
    const int width = face == favourite || face == statusIcons ? screenWidth : stripWidth;
    const int height = face == favourite ? screenHeight : face == caption ? captionHeight : face == statusIcons ? 9 : stripHeight;
    rows.push_back (custom (stem + "_png", width, height, paintFace, ink, face, text));
    rows.push_back (custom (stem + "_reversed_png", width, height, paintFace, lightInk, face, text));
}
} // namespace

void addWatchTabArt (std::vector<Row>& rows)
{
    rows.push_back (custom ("kestrow_png", 175, 230, paintWatch));
    rows.push_back (custom ("r_reversed_screen_background_png", screenWidth, screenHeight, paintReversedBackground));
    addFace (rows, "r2_icons_sat_shoe_heart", statusIcons, {});

    // The favourite stat, in miles and kilometres where the units show.
    const struct
    {
        const char* stem;
        const char* miles;
        const char* kilometres;  // null: one face serves both
    } favourites[] = {
        { "r1_lap", "LAP 2|0.50|mi", "LAP 2|0.80|km" },
        { "r1_distance", "DISTANCE|3.10|mi", "DISTANCE|5.00|km" },
        { "r1_elapsed", "TIME|25:00|", nullptr },
        { "r1_pace", "PACE|8:03|/mi", "PACE|5:00|/km" },
        { "r1_avg_pace", "AVG PACE|8:15|/mi", "AVG PACE|5:08|/km" },
        { "r1_speed", "SPEED|7.5|mph", "SPEED|12.0|kph" },
        { "r1_avg_speed", "AVG SPEED|7.3|mph", "AVG SPEED|11.7|kph" },
        { "r1_calories", "CALORIES|312|cal", nullptr },
        { "r1_kinex", "KINEX|148|", nullptr },
        { "r1_clock", "CLOCK|10:42|", nullptr },
        { "r1_heartrate", "HEART RATE|142|bpm", nullptr },
    };
    for (const auto& f : favourites)
    {
        if (f.kilometres == nullptr)
            addFace (rows, f.stem, favourite, f.miles);
        else
        {
            addFace (rows, std::string (f.stem) + "_mi", favourite, f.miles);
            addFace (rows, std::string (f.stem) + "_km", favourite, f.kilometres);
        }
    }

    // The loop line: each stat's name, then its value.
    const std::pair<const char*, const char*> labels[] = {
        { "r3b_pace", "PACE" },       { "r3b_speed", "SPEED" },   { "r3b_distance", "DISTANCE" },
        { "r3b_elapsed", "TIME" },    { "r3b_lap_time", "LAP TIME" }, { "r3b_kinex", "KINEX" },
        { "r3b_calories", "CALORIES" }, { "r3b_clock", "CLOCK" }, { "r3b_heartrate", "HEART RATE" },
    };
    for (const auto& [stem, text] : labels)
        addFace (rows, stem, label, text);
    addFace (rows, "r3b_avg_pace_label", caption, "AVG");
    addFace (rows, "r3b_avg_speed_label", caption, "AVG");

    const struct
    {
        const char* stem;
        const char* miles;
        const char* kilometres;
    } strips[] = {
        { "r3_pace", "8:03 /mi", "5:00 /km" },     { "r3_avg_pace", "8:15 /mi", "5:08 /km" },
        { "r3_speed", "7.5 mph", "12.0 kph" },     { "r3_avg_speed", "7.3 mph", "11.7 kph" },
        { "r3_distance", "3.10 mi", "5.00 km" },   { "r3_elapsed", "25:00", nullptr },
        { "r3_lap_time", "1:32.4", nullptr },      { "r3_kinex", "148 KP", nullptr },
        { "r3_calories", "312 cal", nullptr },     { "r3_clock", "10:42a", nullptr },
        { "r3_heartrate", "142 bpm", nullptr },
    };
    for (const auto& s : strips)
    {
        if (s.kilometres == nullptr)
            addFace (rows, s.stem, strip, s.miles);
        else
        {
            addFace (rows, std::string (s.stem) + "_mi", strip, s.miles);
            addFace (rows, std::string (s.stem) + "_km", strip, s.kilometres);
        }
    }
}
} // namespace Linkora::Art

// The layout report that test walks read: which shown texts it says are cut, and where.

#include "ui/toolkit/LayoutReport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora::Test
{
namespace
{
/** Draws its text from x = 0 in one line, however wide that is. */
struct OverflowingText : juce::Component
{
    explicit OverflowingText (juce::String shown) : text (std::move (shown)) {}
    void paint (juce::Graphics& g) override
    {
        g.setFont (15.0f);
        g.drawSingleLineText (text, 0, 15);
    }
    juce::String text;
};

/** Two lines of capitals: one where the component's origin is, one moved by an origin and
    drawn in a transparency layer, as the skinned widgets draw theirs. */
struct TwoLines : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setFont (20.0f);
        g.drawSingleLineText ("HHH", 4, 24);
        g.setOrigin (30, 40);
        g.beginTransparencyLayer (0.5f);
        g.drawSingleLineText ("HH", 0, 24);
        g.endTransparencyLayer();
    }
};

/** A panel painted over what lies under it. */
struct Panel : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

juce::var componentNamed (const juce::var& report, const juce::String& name)
{
    for (const auto& window : *report["windows"].getArray())
        for (const auto& component : *window["components"].getArray())
            if (component["name"] == name)
                return component;
    return {};
}
} // namespace

TEST (LayoutReportTest, NamesTheShownTextsThatDoNotFitAndOnlyThose)
{
    juce::Component window;
    window.setSize (300, 200);
    juce::Label fits ("fits", "On"), shortened ("shortened", "Werkseinstellungen wiederherstellen");
    fits.setBounds (10, 10, 100, 20);
    shortened.setBounds (10, 40, 60, 18);
    shortened.setMinimumHorizontalScale (1.0f);
    OverflowingText inside ("Short"), beyond ("Uhrzeit und Datum, sehr lang");
    inside.setName ("inside");
    beyond.setName ("beyond");
    inside.setBounds (10, 70, 100, 20);
    beyond.setBounds (10, 100, 60, 20);
    // Within its own bounds but past its parent's edge.
    juce::Component narrowParent;
    narrowParent.setBounds (150, 10, 40, 40);
    OverflowingText pastParent ("Kalorien");
    pastParent.setName ("pastParent");
    pastParent.setBounds (0, 0, 120, 20);
    narrowParent.addAndMakeVisible (pastParent);
    // A scrolled view's rows may be half out of sight.
    juce::Viewport view;
    view.setBounds (150, 100, 60, 20);
    OverflowingText row ("A long row of a list");
    row.setName ("row");
    row.setSize (60, 20);
    view.setViewedComponent (&row, false);
    // A one-line editor's text runs on out of sight.
    juce::TextEditor longLine ("longLine"), shortLine ("shortLine");
    longLine.setText ("Torvane serial number: TV1A00412873, made 2013-05-14");
    shortLine.setText ("OK");
    longLine.setBounds (10, 130, 80, 24);
    shortLine.setBounds (10, 160, 80, 24);
    for (auto* child : std::initializer_list<juce::Component*> { &fits, &shortened, &inside, &beyond, &narrowParent, &view,
                                                                 &longLine, &shortLine })
        window.addAndMakeVisible (child);
    window.addToDesktop (0);
    window.setVisible (true);

    const auto report = juce::JSON::parse (describeShownLayout());

    struct Case
    {
        const char* name;
        const char* cut;
        bool scrolled;
    } const cases[] = {
        { "fits", "", false },           { "shortened", "shortened", false }, { "inside", "", false },
        { "beyond", "clipped", false },  { "pastParent", "clipped", false },  { "row", "clipped", true },
        { "longLine", "scrolled out of sight", false }, { "shortLine", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto shown = componentNamed (report, c.name);
        ASSERT_TRUE (shown.isObject());
        EXPECT_EQ (shown["cut"].toString(), juce::String (c.cut));
        EXPECT_EQ ((bool) shown["scrolled"], c.scrolled);
    }
    const auto label = componentNamed (report, "shortened");
    EXPECT_EQ (label["text"].toString(), "Werkseinstellungen wiederherstellen");
    EXPECT_EQ (label["kind"].toString(), "juce::Label");
    const auto& bounds = *label["bounds"].getArray();
    const auto origin = window.getScreenPosition();
    EXPECT_EQ ((int) bounds[0], origin.x + 10);
    EXPECT_EQ ((int) bounds[1], origin.y + 40);
    EXPECT_EQ ((int) bounds[2], 60);
}

TEST (LayoutReportTest, GivesTheScreenBoxOfEachLineOfTextAComponentPaints)
{
    juce::Component window;
    window.setSize (200, 120);
    TwoLines lines;
    lines.setName ("lines");
    lines.setBounds (20, 10, 150, 100);
    window.addAndMakeVisible (lines);
    // Over the first line a component that paints nothing; over the second line's right
    // part, painted after it, a panel.
    juce::Component seeThrough;
    seeThrough.setBounds (0, 0, 200, 40);
    Panel panel;
    panel.setBounds (20 + 30 + 12, 10 + 40, 100, 40);
    window.addAndMakeVisible (seeThrough);
    window.addAndMakeVisible (panel);
    window.addToDesktop (0);
    window.setVisible (true);

    const auto shown = componentNamed (juce::JSON::parse (describeShownLayout()), "lines");
    ASSERT_TRUE (shown["lines"].isArray());
    const auto& boxes = *shown["lines"].getArray();
    ASSERT_EQ (boxes.size(), 2);
    const auto origin = lines.getScreenPosition();
    struct Expected
    {
        int left, baseline;
    } const expected[] = { { 4, 24 }, { 30, 64 } };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& box = *boxes[i].getArray();
        // Capitals stand on the baseline and rise well over half the font's height.
        EXPECT_NEAR ((int) box[0], origin.x + expected[i].left, 2);
        EXPECT_NEAR ((int) box[1] + (int) box[3], origin.y + expected[i].baseline, 1);
        EXPECT_GT ((int) box[3], 10);
        EXPECT_LT ((int) box[3], 20);
    }
    const auto& first = *boxes[0].getArray();
    const auto& second = *boxes[1].getArray();
    EXPECT_EQ (first[5].toString(), "HHH");
    EXPECT_EQ (second[5].toString(), "HH");
    EXPECT_EQ ((int) first[4], 0);
    // The panel covers the second line from 12 pixels in to its end, top to bottom.
    const int secondRight = (int) second[0] + (int) second[2];
    EXPECT_EQ ((int) second[4], (secondRight - (origin.x + 42)) * (int) second[3]);
}
} // namespace Linkora::Test

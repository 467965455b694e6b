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
} // namespace Linkora::Test

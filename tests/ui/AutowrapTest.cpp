// Autowrap line breaking in a Latin and a CJK language, and the label and button on it.

#include "core/VornLocale.h"
#include "ui/toolkit/Autowrap.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/AutowrapLabel.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
/** A face with CJK glyphs where one is installed, so that every character has its width. */
juce::Font testFont()
{
    for (const auto& name : juce::Font::findAllTypefaceNames())
        if (name.startsWith ("Noto Sans CJK"))
            return juce::Font (name, 14.0f, juce::Font::plain);
    return juce::Font (14.0f);
}

/** The labels of the owner's last layout as lines of text (labels of one row joined by "|"). */
juce::StringArray linesOf (const juce::Component& owner)
{
    juce::StringArray lines;
    int lastY = -1;
    for (auto* child : owner.getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);
        if (label == nullptr || ! label->getName().startsWith (Autowrap::labelPrefix))
            continue;
        if (label->getY() == lastY)
            lines.getReference (lines.size() - 1) << "|" << label->getText();
        else
            lines.add (label->getText());
        lastY = label->getY();
    }
    return lines;
}

int widthOf (const juce::String& text) { return (int) std::ceil (testFont().getStringWidthFloat (text)); }

juce::StringArray wrap (juce::Component& owner, const juce::String& separator, const juce::String& text)
{
    Autowrap layout (owner, separator, testFont(), juce::Colours::black, 0);
    layout.setText (text);
    layout.layout();
    return linesOf (owner);
}

// With a blank separator lines break between words only; with the empty separator of
// Chinese, Japanese and Korean between any two characters, but not before closing punctuation,
// nor before the last character where the line has room for two, nor inside a Latin word
// unless it is wider than the owner. A line feed always breaks, and
// with blanks a word too long for any line stands on a line of its own.
TEST (Autowrap, BreaksLinesTheLanguagesWay)
{
    const juce::String cjk = juce::String::fromUTF8 ("\xe8\xae\xbe\xe5\xa4\x87\xe5\xb7\xb2\xe8\xbf\x9e\xe6\x8e\xa5");  // 设备已连接
    const juce::String stop = juce::String::fromUTF8 ("\xe3\x80\x82");  // 。
    const juce::String linked = cjk.substring (2) + " Torvane";  // 已连接 Torvane
    struct Case
    {
        const char* what;
        juce::String separator, text;
        int width;  // of the owner
        juce::StringArray lines;
    };
    const Case cases[] = {
        { "fits on one line", " ", "Plug in your band", 1000, { "Plug in your band" } },
        { "breaks between words", " ", "Plug in your band", widthOf ("Plug in your") + 8, { "Plug in your", "band" } },
        { "one word per line", " ", "Plug in your band", widthOf ("your") + 4, { "Plug", "in", "your", "band" } },
        { "a word wider than the owner", " ", "a Supercalifragilistic b", widthOf ("a") + 2,
          { "a", "Supercalifragilistic", "b" } },
        { "line feed on a short line", " ", "Saved.\nUnplug now", 1000, { "Saved.", "Unplug now" } },
        { "no blank starts a line", " ", "one  two", widthOf ("one") + 2, { "one", "two" } },
        { "CJK on one line", "", cjk, 1000, { cjk } },
        { "CJK breaks between characters", "", cjk, widthOf (cjk.substring (0, 3)) + 2, { cjk.substring (0, 3), cjk.substring (3) } },
        { "CJK one character per line where two do not fit", "", cjk.substring (0, 3), widthOf (cjk.substring (0, 1)) + 2,
          { cjk.substring (0, 1), cjk.substring (1, 2), cjk.substring (2, 3) } },
        { "CJK's last character keeps company", "", cjk.substring (0, 3), widthOf (cjk.substring (0, 2)) + 2,
          { cjk.substring (0, 1), cjk.substring (1, 3) } },
        { "CJK keeps a Latin word whole", "", linked, widthOf (linked.substring (0, 9)) + 2,
          { linked.substring (0, 2), linked.substring (2) } },
        { "CJK never starts a line with a full stop, nor ends on its last character alone", "", cjk + stop, widthOf (cjk) + 2,
          { cjk.substring (0, 3), cjk.substring (3) + stop } },
        { "CJK cuts a Latin word wider than the owner", "", "USB", widthOf ("US") + 2, { "US", "B" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component owner;
        owner.setSize (c.width, 400);
        const auto lines = wrap (owner, c.separator, c.text);
        EXPECT_EQ (lines, c.lines) << lines.joinIntoString (" / ");
    }
}

// Long lines of many narrow pieces: every label ends inside the owner.
TEST (Autowrap, NoLineReachesPastTheOwner)
{
    const juce::String mixed = juce::String::fromUTF8 ("\xe8\xaf\xb7\xe5\xb0\x86\xe6\x89\x8b\xe7\x8e\xaf\xe6\x8f\x92\xe5\x85\xa5"
                                                       "\xe8\xae\xa1\xe7\xae\x97\xe6\x9c\xba\xe7\x9a\x84 USB \xe7\xab\xaf"
                                                       "\xe5\x8f\xa3\xef\xbc\x8c\xe4\xbb\xa5\xe5\x90\x8c\xe6\xad\xa5");
    struct Case
    {
        juce::String separator, text;
    };
    const Case cases[] = {
        { "", mixed + mixed },
        { "", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii" },
        { " ", "i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i" },
    };
    for (const auto& c : cases)
    {
        for (int width = 60; width <= 220; width += 7)
        {
            SCOPED_TRACE (c.text + " in " + juce::String (width));
            juce::Component owner;
            owner.setSize (width, 400);
            EXPECT_GT (wrap (owner, c.separator, c.text).size(), 1);
            for (auto* child : owner.getChildren())
                EXPECT_LE (child->getRight(), width);
        }
    }
}

TEST (Autowrap, ASecondLayoutReplacesTheLabelsAndMovesTheComponents)
{
    juce::Component owner, link;
    owner.setSize (300, 200);
    link.setSize (40, 20);
    for (int round = 0; round < 2; ++round)
    {
        Autowrap layout (owner, " ", testFont(), juce::Colours::black, 0);
        layout.setText ("See the");
        layout.addComponent (&link);
        layout.setText ("page");
        layout.layout();
    }
    EXPECT_EQ (linesOf (owner), juce::StringArray ("See the|page"));
    EXPECT_EQ (owner.getNumChildComponents(), 3) << "two labels and the link, once";
    EXPECT_EQ (link.getParentComponent(), &owner);
    juce::Component* first = nullptr;
    for (auto* child : owner.getChildren())
        if (child->getName() == juce::String (Autowrap::labelPrefix) + "0")
            first = child;
    ASSERT_NE (first, nullptr);
    EXPECT_GT (link.getX(), first->getRight()) << "a blank between text and link";
}

TEST (Autowrap, NothingIsShownInAnOwnerWithoutWidthOrForNoText)
{
    juce::Component owner;
    owner.setSize (300, 200);
    EXPECT_EQ (wrap (owner, " ", "Plug in your band").size(), 1);

    owner.setSize (0, 200);
    EXPECT_TRUE (wrap (owner, " ", "Plug in your band").isEmpty()) << "the last layout's words must go";
    owner.setSize (300, 200);
    EXPECT_TRUE (wrap (owner, " ", {}).isEmpty());
}

TEST (Autowrap, CentredLinesShareTheirSpareWidth)
{
    juce::Component owner;
    owner.setSize (400, 200);
    Autowrap layout (owner, " ", testFont(), juce::Colours::black, 1);
    layout.setText ("Saved");
    layout.layout();
    auto* label = owner.getChildComponent (0);
    EXPECT_NEAR (label->getX(), 400 - label->getRight(), 1);
    EXPECT_EQ (layout.getRight(), label->getRight());
    EXPECT_EQ (layout.getBottom(), label->getBottom());
}

//==============================================================================
/** Sets the interface language for one test and back to the first row afterwards. */
struct ScopedLanguage
{
    explicit ScopedLanguage (const char* code)
    {
        const auto& table = VornLocale::getLanguageTable();
        for (size_t i = 0; i < table.size(); ++i)
            if (juce::String (table[i].code) == code)
                VornLocale::initGettext ((int) i);
    }
    ~ScopedLanguage() { VornLocale::initGettext (0); }
};

TEST (AutowrapLabel, WrapsInTheInterfaceLanguage)
{
    const juce::String text = juce::String::fromUTF8 ("\xe3\x83\x87\xe3\x83\x90\xe3\x82\xa4\xe3\x82\xb9");  // デバイス
    for (const char* language : { "en", "ja" })
    {
        SCOPED_TRACE (language);
        ScopedLanguage scoped (language);
        AutowrapLabel label (text, testFont(), juce::Colours::darkgrey);
        label.setBounds (0, 0, widthOf (text.substring (0, 2)) + 2, 200);
        label.setVisible (true);
        const auto lines = linesOf (label);
        EXPECT_EQ (lines.size(), juce::String (language) == "ja" ? 2 : 1) << lines.joinIntoString (" / ");
        EXPECT_EQ (label.getChildComponent (0)->findColour (juce::Label::textColourId), juce::Colours::darkgrey);
    }
}

TEST (AutowrapButton, KeepsItsBottomEdgeAtTheAnchorWhenTheCaptionGrows)
{
    AutowrapButton button ("Reset", testFont(), juce::Colours::grey, juce::Colours::black);
    EXPECT_EQ (button.getName(), "auto-wrap-button");
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    button.setVisible (true);
    button.setFixedWidth (120);
    button.setAnchor (AutowrapButton::anchorBottom, 10, 300);
    const int oneLine = button.getHeight();
    EXPECT_EQ (button.getBottom(), 300);

    button.setText ("Reset the device to its factory settings");
    EXPECT_GT (button.getHeight(), oneLine);
    EXPECT_EQ (button.getBottom(), 300);
    EXPECT_EQ (button.getX(), 10);
    EXPECT_EQ (button.getWidth(), 120);
    EXPECT_GE (linesOf (button).size(), 2);
    for (auto* child : button.getChildren())
    {
        bool self = true, children = true;
        child->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << "the caption's clicks are the button's";
    }
}

// A word that cannot wrap, the German factory-reset caption in the footer's width: the
// caption is drawn smaller so the word shows whole; a word far too long for any shrinking
// is cut as before, never drawn illegibly small.
TEST (AutowrapButton, AWordWiderThanTheWidthIsDrawnSmallerRatherThanCut)
{
    const juce::Font font = testFont().withHeight (12.0f);
    const juce::String caption ("Werkseinstellungen wiederherstellen");
    const int width = (int) (font.getStringWidthFloat ("wiederherstellen") * 0.9f);
    AutowrapButton button (caption, font, juce::Colours::grey, juce::Colours::black);
    button.setVisible (true);
    button.setFixedWidth (width);
    EXPECT_EQ (linesOf (button), juce::StringArray ({ "Werkseinstellungen", "wiederherstellen" }));
    for (auto* child : button.getChildren())
    {
        EXPECT_LE (child->getRight(), width) << dynamic_cast<juce::Label*> (child)->getText();
        EXPECT_GE (dynamic_cast<juce::Label*> (child)->getFont().getHeight(), 12.0f * 0.7f);
    }

    // Text that fits keeps its size.
    button.setText ("Reset it");
    EXPECT_FLOAT_EQ (dynamic_cast<juce::Label*> (button.getChildComponent (0))->getFont().getHeight(), 12.0f);

    button.setText ("Geraeteeinstellungsverwaltungsprogrammoberflaeche");
    EXPECT_FLOAT_EQ (dynamic_cast<juce::Label*> (button.getChildComponent (0))->getFont().getHeight(), 12.0f * 0.7f);
}
} // namespace
} // namespace Linkora::Test

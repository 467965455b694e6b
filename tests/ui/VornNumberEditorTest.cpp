/*
 * Tests a number field from two sides: values set by the program and shown as text, and keys typed
 * one at a time and filtered as they arrive. Digit limits, an optional range checker and a rule
 * against a lone zero decide which text may stand; a refused key leaves the text as it was. The
 * limits must be set before a value or a key comes in. Reading and writing share the decimal
 * separator of the locale, so the last tests build a German locale and switch both the environment
 * and the process to it.
 */
#include "ui/toolkit/VornNumberEditor.h"

#include "InputTestSupport.h"
#include "LocaleTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace Linkora
{
namespace
{
using Test::compileLocale;
using Test::countInkedPixels;
using Test::key;
using Test::ScopedEnvironment;
using Test::typeText;

/** A number editor with the given digit limits, typed into from empty. */
struct NumberFixture : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so limits, a range checker or the zero rule
    // set in one test do not reach the next.
    VornNumberEditor editor { nullptr, "number", 120 };

    // The limits are set first because each key is judged against them when it arrives. A range
    // checker or zero rule already set stays in force, which the tests rely on.
    juce::String typeInto (const juce::String& keys, int integerDigits = 3, int fractionDigits = 3)
    {
        editor.maxIntegerDigits = integerDigits;
        editor.maxFractionDigits = fractionDigits;
        editor.setText ({}, false);
        typeText (editor, editor, keys);
        return editor.getText();
    }
};

TEST_F (NumberFixture, SetValueShowsTheShortestTextThatFits)
{
    // Rounding comes with a ceiling: 999.9996 would round to 1000 and need four integer digits, so
    // the largest text that fits, 999.999, is shown, as it is for 12345. A negative value becomes
    // 0, and so does 0.0004, which rounds away at three places. Trailing zeros are dropped, so
    // 100.10 shows as 100.1.
    const struct { int integerDigits, fractionDigits; double value; const char* shown; } rows[] = {
        { 3, 3, 1.5, "1.5" },       { 3, 3, 2.0, "2" },        { 3, 3, 12345.0, "999.999" }, { 3, 3, -1.0, "0" },
        { 3, 3, 0.0004, "0" },      { 3, 3, 999.9996, "999.999" },                            { 3, 0, 12.4, "12" },
        { 3, 0, 12345.0, "999" },
        { 3, 0, 1234.0, "999" },    // four integer digits do not fit three, though the text is no longer than 3 + 1
        { 5, 2, 100.10, "100.1" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        editor.maxIntegerDigits = row.integerDigits;
        editor.maxFractionDigits = row.fractionDigits;
        editor.setValue (row.value);
        EXPECT_EQ (editor.getText(), juce::String (row.shown));
    }
}

TEST_F (NumberFixture, TypingKeepsOnlyNumbersWithinTheDigitLimits)
{
    // Each key is accepted or refused by itself, and typing goes on after a refusal. For "12.5"
    // without fraction digits the point is refused, but the 5 still fits as the third integer
    // digit, giving 125. For "12.3456" only the final 6 is refused.
    const struct { const char* keys; int integerDigits, fractionDigits; const char* result; } rows[] = {
        { "12.3456", 3, 3, "12.345" },
        { "1234", 3, 3, "123" },
        { "12.5", 3, 0, "125" },      // no decimal point without fraction digits
        { "1a2b", 3, 3, "12" },
        { "-5", 3, 3, "5" },
        { ".", 3, 3, "" },            // a lone point is no number
        { "0.25", 3, 3, "0.25" },
        { "7.", 3, 3, "7." },         // on the way to a fraction
        { "3,5", 3, 3, "35" },        // a comma is not the decimal point in this locale
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.keys);
        EXPECT_EQ (typeInto (row.keys, row.integerDigits, row.fractionDigits), juce::String (row.result));
    }
}

TEST_F (NumberFixture, RangeCheckerDecidesOnReadableValues)
{
    std::vector<double> asked;
    // Records every value that the checker is asked about, so the test sees the calls as well as
    // the outcome.
    editor.rangeChecker = [&asked] (double v) { asked.push_back (v); return v <= 100.0; };
    EXPECT_EQ (typeInto ("150"), juce::String ("15"));
    // The checker sees the text as it would be after each key. 150 is asked about and refused,
    // which leaves the 15 accepted before it.
    EXPECT_EQ (asked, (std::vector<double> { 1.0, 15.0, 150.0 }));

    // Clearing the field is allowed whatever the checker says; a shorter number is not.
    editor.rangeChecker = [] (double) { return false; };
    // Deleting one character would leave "1", a readable value, so the checker is asked and its
    // refusal keeps "15".
    editor.keyPressed (key (juce::KeyPress::backspaceKey), &editor);
    EXPECT_EQ (editor.getText(), juce::String ("15"));
    // Selects both characters so that one backspace empties the field; empty text has no value to
    // refuse.
    editor.setHighlightedRegion (0, 2);
    editor.keyPressed (key (juce::KeyPress::backspaceKey), &editor);
    EXPECT_EQ (editor.getText(), juce::String());
}

TEST_F (NumberFixture, BlankOrUnreadableTextHasNoValue)
{
    editor.setText ({}, false);
    EXPECT_FALSE (editor.getValue().has_value());
    editor.setText ("7.", false);
    // A number whose fraction has not been typed yet already reads as its integer part.
    EXPECT_EQ (editor.getValue(), std::optional<double> (7.0));
    EXPECT_FALSE (VornNumberEditor::parseDecimal (".", '.').has_value());
    EXPECT_FALSE (VornNumberEditor::parseDecimal ("1.2.3", '.').has_value());
    EXPECT_FALSE (VornNumberEditor::parseDecimal ("3,5", '.').has_value());
}

TEST_F (NumberFixture, LoneZeroRule)
{
    editor.rejectLoneZero = true;
    EXPECT_EQ (typeInto ("0", 3, 0), juce::String());
    // With fraction digits allowed the first zero may be the start of 0.5, so it stays, and only
    // the second is refused. The call before allows no fraction digits, so there the zero is
    // refused at once.
    EXPECT_EQ (typeInto ("00", 3, 3), juce::String ("0"));
    EXPECT_EQ (typeInto ("0.5", 3, 3), juce::String ("0.5"));
}

TEST (KinexEditor, RefusesOnlyAZeroTypedIntoAnEmptyField)
{
    KinexEditor editor (nullptr, "goal");
    editor.maxIntegerDigits = 5;
    editor.maxFractionDigits = 0;
    editor.rejectLoneZero = true;
    typeText (editor, editor, "0");
    EXPECT_EQ (editor.getText(), juce::String());
    // Zeros after another digit are accepted, so the rule looks at the resulting text and not at
    // the key.
    typeText (editor, editor, "1000");
    EXPECT_EQ (editor.getText(), juce::String ("1000"));
}

TEST (KinexEditor, DigitsSitRightOfTheFieldLeftOfTheLogo)
{
    KinexEditor editor (nullptr, "goal");
    EXPECT_EQ (editor.getWidth(), KinexEditor::fieldWidth);
    const auto logo = skinImage ("kinex_logo_gray_png");
    ASSERT_TRUE (logo.isValid());
    // The inset keeps the digits out of the logo's area: the logo's own width plus the gap to its
    // right.
    EXPECT_EQ (editor.rightInset, logo.getWidth() + KinexEditor::logoRightGap);
    editor.setValue (250.0);
    // Index 3 is the position after the last digit of "250", so this measures where the text ends:
    // 2 pixels before the right edge of the text area.
    EXPECT_EQ (editor.getXOfIndex (3), editor.getTextAreaWidth() - 2);

    // The logo is painted at the right: the snapshot holds its grey there.
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds());
    const int logoX = editor.getWidth() - logo.getWidth() - KinexEditor::logoRightGap;
    EXPECT_TRUE (countInkedPixels (snapshot, { logoX, KinexEditor::logoTop, logo.getWidth(), logo.getHeight() }) > 0);
}

/** The user's locale a decimal-comma one (German) for the test; the process stays in "C". */
class CommaLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TemporaryFile only chooses an unused name, so the folder has to be created before the
        // locale can be compiled into it. On a system where that fails the test is skipped, not
        // failed.
        m_folder.getFile().createDirectory();
        if (! compileLocale (m_folder.getFile(), "de_DE", "de_DE.UTF-8"))
            GTEST_SKIP() << "localedef could not build de_DE";
    }
    // setlocale acts on the whole process, so a locale set by one test would otherwise change
    // number texts in the tests after it.
    void TearDown() override { std::setlocale (LC_NUMERIC, "C"); }

    // Must stay declared before m_environment, whose initialiser reads this path; members are
    // initialised in the order of their declaration.
    juce::TemporaryFile m_folder;
    // LC_ALL and LC_NUMERIC take precedence over LANG, so they are given null here to let the
    // German LANG decide.
    ScopedEnvironment m_environment { { { "LOCPATH", m_folder.getFile().getFullPathName().toRawUTF8() },
                                              { "LC_ALL", nullptr }, { "LC_NUMERIC", nullptr }, { "LANG", "de_DE.UTF-8" } } };
};

TEST_F (CommaLocaleTest, PointComesFromTheUserOrTheProcessLocale)
{
    EXPECT_EQ (VornNumberEditor::decimalPoint(), (juce::juce_wchar) ',');
    // LC_NUMERIC overrides LANG for numbers, so the separator turns back into a point although
    // LANG is still German.
    m_environment.set ("LC_NUMERIC", "C");
    EXPECT_EQ (VornNumberEditor::decimalPoint(), (juce::juce_wchar) '.');
    // Now the process locale is German while the environment still says "C" for numbers, which
    // shows which of the two wins.
    ASSERT_NE (std::setlocale (LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ (VornNumberEditor::decimalPoint(), (juce::juce_wchar) ','); // a locale the program chose wins
}

TEST_F (CommaLocaleTest, DecimalCommaIsReadAsTheFraction)
{
    // Stops the test here if the locale is not in effect, since the checks below would then say
    // nothing about the comma.
    ASSERT_EQ (VornNumberEditor::decimalPoint(), (juce::juce_wchar) ',');
    VornNumberEditor editor (nullptr, "number", 120);
    typeText (editor, editor, "3,5");
    EXPECT_EQ (editor.getText(), juce::String ("3,5"));
    EXPECT_EQ (editor.getValue(), std::optional<double> (3.5)); // never 3

    editor.setText ({}, false);
    typeText (editor, editor, "3.5"); // the point is not this locale's separator
    EXPECT_EQ (editor.getText(), juce::String ("35"));

    std::vector<double> asked;
    editor.rangeChecker = [&asked] (double v) { asked.push_back (v); return true; };
    editor.setText ({}, false);
    typeText (editor, editor, "1,25");
    // One call for each key: "1" reads as 1, "1," also as 1, then 1.2 and 1.25. Emptying the field
    // beforehand adds no call.
    EXPECT_EQ (asked, (std::vector<double> { 1.0, 1.0, 1.2, 1.25 }));

    editor.setValue (2.25);
    EXPECT_EQ (editor.getText(), juce::String ("2,25"));
    editor.setValue (12345.0);
    // The largest text that fits is written with the locale's separator too, so it can be read
    // back by the same field.
    EXPECT_EQ (editor.getText(), juce::String ("999,999"));
}
} // namespace
} // namespace Linkora

#pragma once

#include "VornTextEditor.h"

#include <functional>
#include <optional>

namespace Linkora
{
/**
    A text field that takes only a decimal number with at most maxIntegerDigits before and
    maxFractionDigits after the decimal point, written with the user's decimal point (so
    "3,5" in a comma locale, read as 3.5). Keys that would make the text anything else are
    refused and the text stays as it was. Message thread only.
*/
class VornNumberEditor : public VornTextEditor, public VornTextEditorValidator
{
public:
    /** Answers whether a value is acceptable (the owner's limits); null: any value. */
    using RangeChecker = std::function<bool (double)>;

    VornNumberEditor (const VornTheme* theme, const juce::String& name, int width);

    int maxIntegerDigits = 3;
    int maxFractionDigits = 3;
    bool rejectLoneZero = false;
    RangeChecker rangeChecker;

    /** Shows the value (negative as "0", too long as all nines) without telling listeners. */
    void setValue (double value);

    /** The value of the text, read with the locale's decimal point; nothing for an empty
        text or one that is not a number, so a blank field is never taken for 0. */
    std::optional<double> getValue() const;

    /** The number rule; the Kinex editor adds its own rule on a lone zero. */
    bool isTextAcceptable (const juce::String& proposedText) override;

    /** The decimal point of the user's numeric locale (the process's when the program has
        set one, else the one the environment names) when it is one character, else ".". */
    static juce::juce_wchar decimalPoint();

    /** The value of a number text written with `point` as its decimal point; nothing when
        the text is not a plain decimal number. */
    static std::optional<double> parseDecimal (const juce::String& text, juce::juce_wchar point);

protected:
    /** The number rule without the lone-zero check. */
    bool isNumberAcceptable (const juce::String& proposedText) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornNumberEditor)
};

/**
    The number field of the activity-points goal: 150 pixels wide, right-aligned grey digits
    and the points logo at its right. Message thread only.
*/
class KinexEditor : public VornNumberEditor, private VornTextEditorListener
{
public:
    static constexpr int fieldWidth = 150;
    static constexpr int logoRightGap = 4;
    static constexpr int logoTop = 6;

    KinexEditor (const VornTheme* theme, const juce::String& name, int unused = 0);
    ~KinexEditor() override;

    int logoExtraRightOffset = 0;
    int logoTopAdjustment = 0;

    bool isTextAcceptable (const juce::String& proposedText) override;
    void paint (juce::Graphics& g) override;

private:
    void measureDigits();

    void textEditorTextChanged (VornTextEditor&) override {}
    void textEditorReturnKeyPressed (VornTextEditor&) override {}
    void textEditorEscapeKeyPressed (VornTextEditor&) override {}
    void textEditorFocusLost (VornTextEditor&) override {}
    void textEditorFontChanged (VornTextEditor&) override { measureDigits(); }

    juce::Image m_logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KinexEditor)
};
} // namespace Linkora

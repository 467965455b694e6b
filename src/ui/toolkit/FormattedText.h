#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "VornLookAndFeel.h"

namespace Linkora
{
/**
    Grey text wrapped at a fixed width in which runs between "<red>" and "</red>" (any letter
    case) are drawn in a second, bold font and colour on the same lines as the text around
    them. A marked run that does not fit where it starts puts the words that fit on the
    current line and continues on the next. The component is as tall as the text. Message
    thread.
*/
class FormattedText : public juce::Component
{
public:
    FormattedText (const juce::String& text, int width);
    ~FormattedText() override;

    /** Sets the width and the height that the text takes at that width. */
    void setWidthAndFitHeight (int width);

    void setNormalStyle (const juce::Font& font, juce::Colour colour);
    void setMarkedStyle (const juce::Font& font, juce::Colour colour);

    /** One drawn run: where its first line starts, its text and whether it is marked. */
    struct Run
    {
        float x, y;
        juce::String text;
        bool marked;
    };
    /** The runs as drawn at the current width (a wrapped rest is one run of its own). */
    std::vector<Run> layOutRuns (float* height = nullptr) const;

    void paint (juce::Graphics& g) override;

private:
    void addRun (std::vector<Run>& runs, const juce::String& text, bool marked, float& x, float& y) const;

    juce::String m_text;
    juce::Font m_normalFont, m_markedFont;
    juce::Colour m_normalColour = VornLookAndFeel::colourTextGrey, m_markedColour = VornLookAndFeel::colourTextGrey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormattedText)
};
} // namespace Linkora

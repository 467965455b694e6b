#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A text that wraps into the component's width in the interface language's way (see
    Autowrap); its text colour is the component colour juce::Label::textColourId. It lays
    itself out again whenever it is resized or shown. Message thread only.
*/
class AutowrapLabel : public juce::Component
{
public:
    AutowrapLabel (const juce::String& text, const juce::Font& font, juce::Colour colour);

    void setText (const juce::String& text);
    const juce::String& getText() const { return m_text; }
    void setFont (const juce::Font& font);
    /** 1 centres each line; other values start lines at the left. */
    void setJustification (int justification);
    /** Forces the line height (0: automatic). */
    void setLineHeight (int height);

    /** After a layout: the height of a line and the laid-out width and height. */
    int getLineHeight() const { return m_lineHeight; }
    int getLaidOutWidth() const { return m_laidOutWidth; }
    int getLaidOutHeight() const { return m_laidOutHeight; }

    /** Lays the text out in the current width (only while visible). */
    void relayout();

    void resized() override;
    void visibilityChanged() override;
    void colourChanged() override;

private:
    juce::String m_text;
    juce::Font m_font;
    int m_lineHeight = 0, m_fixedLineHeight = 0, m_laidOutWidth = 0, m_laidOutHeight = 0, m_justification = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutowrapLabel)
};
} // namespace Linkora

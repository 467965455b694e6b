#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A button whose caption wraps over several lines in the interface language's way (see
    Autowrap). It is placed by an anchor: its top-left corner (mode anchorTop), its
    vertical centre (anchorCentre) or its bottom edge (anchorBottom, the default) stays at
    the anchor's y when the caption changes its number of lines; with a fixed width its size
    follows the caption. The caption takes the normal colour, and the over colour while the
    mouse is over the button. Component name "auto-wrap-button"; no keyboard focus.
    Message thread only.
*/
class AutowrapButton : public juce::Button
{
public:
    enum AnchorMode
    {
        anchorTop = 0,
        anchorCentre = 1,
        anchorBottom = 2
    };

    AutowrapButton (const juce::String& caption, const juce::Font& font, juce::Colour normalColour, juce::Colour overColour);

    void setText (const juce::String& caption);
    const juce::String& getText() const { return m_text; }
    void setFont (const juce::Font& font);
    const juce::Font& getFont() const { return m_font; }

    void setNormalColour (juce::Colour colour);
    juce::Colour getNormalColour() const { return m_normalColour; }
    void setOverColour (juce::Colour colour);
    juce::Colour getOverColour() const { return m_overColour; }

    /** 1 centres each line; other values start lines at the left. */
    void setJustification (int justification);
    /** Forces the line height (0: automatic; after a layout the height used). */
    void setLineHeight (int height);
    int getLineHeight() const { return m_lineHeight; }

    /** Where the button stands (see AnchorMode). */
    void setAnchor (AnchorMode mode, int x, int y);
    /** The width the button keeps (0: its size is left alone); lays out again on a change. */
    void setFixedWidth (int width);
    int getFixedWidth() const { return m_fixedWidth; }
    /** Sets the height, keeping the width. */
    void setHeightKeepingWidth (int height);

    int getLaidOutWidth() const { return m_laidOutWidth; }
    int getLaidOutHeight() const { return m_laidOutHeight; }

    /** Lays the caption out and places the button by its anchor. */
    void relayout();

    void paintButton (juce::Graphics&, bool, bool) override {}
    void resized() override;
    void colourChanged() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void applyPosition();
    void setTextColour (juce::Colour colour);

    juce::String m_text;
    juce::Font m_font;
    juce::Colour m_normalColour, m_overColour;
    int m_lineHeight = 0, m_fixedLineHeight = 0, m_laidOutWidth = 0, m_laidOutHeight = 0, m_justification = 0;
    int m_anchorX = 0, m_anchorY = 0;
    AnchorMode m_anchorMode = anchorBottom;
    int m_fixedWidth = 0;
    bool m_laying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutowrapButton)
};
} // namespace Linkora

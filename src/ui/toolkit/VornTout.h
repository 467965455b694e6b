#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class VornTheme;

/**
    A tooltip bubble in the look of the device theme: the theme sizes it to its text, places
    it next to its anchor (turning the arrow down when there is no room below) and draws the
    bubble; the text goes inside. Message thread.
*/
class VornTout : public juce::Component
{
public:
    /** Space between the bubble's edges and its text (what the theme allows when sizing). */
    static constexpr int textInset = 16;

    VornTout (const juce::String& text, const VornTheme& theme);
    ~VornTout() override;

    /** Places the bubble at the anchor (in the parent's coordinates) the theme's way. */
    void placeAt (juce::Point<int> anchor);

    virtual void setArrowOffset (int offset) { m_arrowOffset = offset; repaint(); }
    virtual int getArrowOffset() const { return m_arrowOffset; }
    virtual void setFont (const juce::Font& font) { m_font = font; repaint(); }
    virtual const juce::Font& getFont() const { return m_font; }
    virtual void setArrowFlipped (bool flipped) { m_arrowFlipped = flipped; repaint(); }
    virtual bool isArrowFlipped() const { return m_arrowFlipped; }

    const juce::String& getText() const { return m_text; }
    /** Where the text goes inside the bubble. */
    juce::Rectangle<int> getTextArea() const;

    void paint (juce::Graphics& g) override;

private:
    int m_width;
    int m_arrowOffset = 0;
    juce::String m_text;
    juce::Font m_font;
    bool m_arrowFlipped = false;
    const VornTheme& m_theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTout)
};
} // namespace Linkora

#pragma once

#include "LabelButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A link that opens only web pages: http and https addresses go to the desktop's browser
    through the user interface; anything else (a local file, a program, a script address) is
    refused and logged, so that a text shown to the user can never start something on this
    computer. Message thread.
*/
class WebLink : public Link
{
public:
    using Link::Link;

    /** True for an http or https address with a host and no blanks or control characters. */
    static bool isWebAddress (const juce::String& address);

protected:
    void launch (const juce::URL& url) override;
};

/**
    A sentence wrapped in the interface language's way with a clickable link in its middle:
    first text, the link, last text. Laid out again at every resize. Message thread.
*/
class LineWithLink : public juce::Component
{
public:
    LineWithLink (const juce::String& name, const juce::String& firstText, const juce::String& lastText, const juce::Font& font,
                  juce::Colour colour, const juce::String& wordSeparator, const juce::String& url,
                  const juce::String& linkCaption, const juce::Font& linkFont, juce::Colour linkColour,
                  juce::Colour linkOverColour);
    ~LineWithLink() override;

    virtual const juce::String& getFirstText() const { return m_firstText; }
    virtual const juce::String& getLastText() const { return m_lastText; }
    virtual Link& getLink() { return *m_link; }
    virtual int getJustification() const { return m_justification; }
    virtual void setJustification (int justification) { m_justification = justification; }
    /** The link then tells `listener` instead of opening its address. */
    virtual void setLinkListener (juce::Button::Listener* listener);
    /** Wraps the sentence over the component's width. */
    virtual void layout();

    /** The line height to force (0: automatic); after a layout, the line height used. */
    int getLineHeight() const { return m_lineHeight; }
    void setLineHeight (int height) { m_lineHeight = height; }
    /** After a layout: the right and bottom edges of what was placed. */
    int getLaidOutWidth() const { return m_laidOutWidth; }
    int getLaidOutHeight() const { return m_laidOutHeight; }

    void resized() override { layout(); }

private:
    int m_lineHeight = 0, m_laidOutWidth = 0, m_laidOutHeight = 0;
    juce::String m_firstText, m_lastText;
    juce::Font m_font;
    juce::Colour m_colour;
    juce::String m_wordSeparator;
    int m_justification = 0;
    std::unique_ptr<WebLink> m_link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineWithLink)
};
} // namespace Linkora

/*
 * Wraps a sentence around a clickable link and lets the link open web addresses only. Each resize
 * runs layout, which feeds the words and the link to an Autowrap in reading order and keeps the
 * edges and line height it reports. The link opens its address through launch, unless
 * setLinkListener has put another listener in its place.
 */
#include "LineWithLink.h"

#include "Autowrap.h"
#include "core/Log.h"
#include "core/UserInterface.h"
#include "platform/WebBrowser.h"

static constexpr const char* kLogSource = "LineWithLink";

namespace Linkora
{
bool WebLink::isWebAddress (const juce::String& address)
{
    return Platform::isWebAddress (address);
}

void WebLink::launch (const juce::URL& url)
{
    const auto address = url.toString (true);
    if (! isWebAddress (address))
    {
        LK_LOG (LogError, "link to '%s' not opened: not a web address\n", address.toRawUTF8());
        return;
    }
    getUserInterface().launchInBrowser (address);
}

//==============================================================================
LineWithLink::LineWithLink (const juce::String& name, const juce::String& firstText, const juce::String& lastText,
                            const juce::Font& font, juce::Colour colour, const juce::String& wordSeparator,
                            const juce::String& url, const juce::String& linkCaption, const juce::Font& linkFont,
                            juce::Colour linkColour, juce::Colour linkOverColour)
    : juce::Component (name), m_firstText (firstText), m_lastText (lastText), m_font (font), m_colour (colour),
      m_wordSeparator (wordSeparator),
      m_link (std::make_unique<WebLink> (url, linkCaption, linkFont, linkColour, linkOverColour))
{
}

LineWithLink::~LineWithLink() = default;

void LineWithLink::setLinkListener (juce::Button::Listener* listener)
{
    // The link listens to itself in order to open its address; left in the list, it would still do
    // so beside the new listener.
    m_link->removeListener (m_link.get());
    m_link->addListener (listener);
}

void LineWithLink::layout()
{
    Autowrap wrap (*this, m_wordSeparator, m_font, m_colour, m_justification);
    wrap.setText (m_firstText);
    wrap.addCharacter (' ');
    wrap.addComponent (m_link.get());
    wrap.addCharacter (' ');
    wrap.setText (m_lastText);
    // The height kept from one layout is forced on the next: if the first settles on 18, a resize
    // wraps at 18 too, until setLineHeight (0).
    if (m_lineHeight != 0)
        wrap.setLineHeight (m_lineHeight);
    wrap.layout();
    m_lineHeight = wrap.getLineHeight();
    m_laidOutWidth = wrap.getRight();
    m_laidOutHeight = wrap.getBottom();
}
} // namespace Linkora

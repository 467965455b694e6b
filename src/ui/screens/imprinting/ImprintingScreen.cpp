#include "ImprintingScreen.h"
#include "ImprintingPage.h"

#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/VornFonts.h"

#include <cmath>

namespace Linkora
{
ImprintingScreen::ImprintingScreen (const char* background)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setBounds (0, 0, screenWidth, screenHeight);
    m_body = std::make_unique<ImageComponent> (juce::Image());
    if (background != nullptr)
        m_body->setImage (background);
    if (m_body->getWidth() == 0)
        m_body->setSize (pageWidth, pageHeight);
    m_body->setTopLeftPosition (bodyX, bodyY);
    addAndMakeVisible (*m_body);
}

ImprintingScreen::~ImprintingScreen()
{
    // The pages go before the body that may still hold one of them.
    if (m_currentPage != nullptr)
        m_body->removeChildComponent (m_currentPage);
    m_currentPage = nullptr;
    m_pages.clear();
}

bool ImprintingScreen::hitTest (int x, int y)
{
    // The screen lies over the whole window, but only its body and its own controls take
    // clicks: the locked side menu, the footer's version label and factory-reset button
    // (which stay served while a band is set up) and the header show through.
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (x, y))
            return true;
    return false;
}

juce::Component& ImprintingScreen::getBody() const { return *m_body; }

void ImprintingScreen::addPage (const juce::String& name, std::unique_ptr<ImprintingPage> page)
{
    if (page == nullptr || m_pages.count (name) != 0)
        return;
    m_pages.emplace (name, std::move (page));
}

ImprintingPage* ImprintingScreen::findPage (const juce::String& name) const
{
    const auto found = m_pages.find (name);
    return found == m_pages.end() ? nullptr : found->second.get();
}

void ImprintingScreen::showPage (const juce::String& name) { showPage (findPage (name)); }

void ImprintingScreen::showPage (ImprintingPage* page)
{
    if (page == m_currentPage)
        return;
    if (m_currentPage != nullptr)
        m_body->removeChildComponent (m_currentPage);
    m_currentPage = page;
    if (page == nullptr)
        return;
    page->setBounds (0, 0, pageWidth, pageHeight);
    m_body->addAndMakeVisible (*page);
    page->pageShown();
}

void ImprintingScreen::clearPages()
{
    showPage (nullptr);
    m_pages.clear();
}

std::unique_ptr<juce::Label> ImprintingScreen::createLabel (const juce::String& name, const juce::String& text,
                                                            const juce::Font& font, juce::Colour colour,
                                                            juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (name, text);
    const auto fitted = VornFonts::fitFont (font, text);
    label->setFont (fitted);
    label->setBorderSize ({ 0, 0, 0, 0 });
    label->setColour (juce::Label::textColourId, colour);
    label->setJustificationType (justification);
    label->setSize (juce::roundToInt (std::ceil (fitted.getStringWidthFloat (text))), juce::roundToInt (fitted.getHeight()) + 1);
    return label;
}

void ImprintingScreen::resized()
{
    if (m_body != nullptr)  // the constructor sizes the screen before it has a body
        m_body->setTopLeftPosition (bodyX, bodyY);
}
} // namespace Linkora

/*
 * Stacks a picture over a wrapped text in a box of fixed size; the caller chooses only the
 * picture's top, and the text does not move with it.
 */
#include "CareContainer.h"

#include "ui/toolkit/AutowrapLabel.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
CareContainer::CareContainer (const char* image, const juce::String& text, int imageTop)
{
    m_image = std::make_unique<ImageComponent> (juce::Image());
    m_image->setImage (image);
    // 110 is half of textWidth, so a picture 100 wide starts at 60. The image must be set before
    // its width is read.
    m_image->setTopLeftPosition (110 - m_image->getWidth() / 2, imageTop);
    addAndMakeVisible (*m_image);

    const auto font = VornFonts::fitFontLimited (VornFonts::getFont (6, false, 18.0f), text, 2000, 10.0f, 1);
    m_text = std::make_unique<AutowrapLabel> (text, font, VornLookAndFeel::colourTextGrey);
    m_text->setBounds (0, textTop, textWidth, textHeight);
    addAndMakeVisible (*m_text);
    setSize (m_text->getWidth(), m_text->getHeight() + textTop);
}

CareContainer::~CareContainer() = default;
} // namespace Linkora

/*
 * Paints a button from three skin images looked up once at construction; the up image alone sets
 * the size.
 */
#include "TourButton.h"

#include "ui/toolkit/SkinPainting.h"

namespace Linkora
{
TourButton::TourButton (const juce::String& name, const char* upImage, const char* downImage, const char* overImage)
    : juce::Button (name), m_up (skinImage (upImage)), m_down (skinImage (downImage)), m_over (skinImage (overImage))
{
    setSize (m_up.getWidth(), m_up.getHeight());
    setWantsKeyboardFocus (false);
}

void TourButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // Pressed wins over hover, since both flags can be set together.
    const auto& image = down ? m_down : over ? m_over : m_up;
    if (image.isValid())
        drawSkinImage (g, image, 0, 0);
}
} // namespace Linkora

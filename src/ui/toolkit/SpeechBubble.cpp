/*
 * Builds a panel's outline as one path, body plus optional side pointer, and uses it twice:
 * resized() blurs it into a shadow image, and paint() fills it as the rim. A second, smaller path
 * is then filled white on top, so the rim is simply what stays uncovered. Both paths are computed
 * afresh from the current size at each call; only the shadow is kept between resizes.
 */
#include "SpeechBubble.h"
#include "core/ImagePixels.h"

#include <cmath>

namespace Linkora
{
namespace
{
const juce::Colour rimColour (233, 233, 233);
constexpr int shadowKernelSize = 20;
constexpr float shadowRadius = 10.0f;

void addTriangle (juce::Path& path, float tipX, float baseX, float centreY, float halfBase)
{
    path.addTriangle (tipX, centreY, baseX, centreY - halfBase, baseX, centreY + halfBase);
}
} // namespace

SpeechBubble::SpeechBubble (bool pointerOnLeft, float pointerLength, float pointerBaseWidth, int pointerPosition)
    : m_pointerOnLeft (pointerOnLeft), m_pointerLength (pointerLength), m_pointerBaseWidth (pointerBaseWidth),
      m_pointerPosition (pointerPosition)
{
    // A drop shadow made for this component by the look and feel follows these corners.
    getProperties().set ("radius", (double) cornerSize);
    setBufferedToImage (true);
}

SpeechBubble::~SpeechBubble() = default;

float SpeechBubble::pointerCentre() const
{
    return m_pointerPosition != 0 ? (float) m_pointerPosition : (float) getHeight() / 2.0f;
}

juce::Path SpeechBubble::getOuterShape() const
{
    const float w = (float) getWidth(), h = (float) getHeight(), m = (float) margin, l = m_pointerLength;
    const float halfBase = m_pointerBaseWidth / 2.0f;
    juce::Path shape;
    shape.addRoundedRectangle (m_pointerOnLeft ? m + l : m, m, w - l - 2.0f * m, h - 2.0f * m, cornerSize);
    // A pointer without length or width adds no triangle; the same test guards the divisions by
    // both in getInnerShape().
    if (l > 0.0f && halfBase > 0.0f)
    {
        if (m_pointerOnLeft)
            addTriangle (shape, m, m + l, pointerCentre(), halfBase);
        else
            addTriangle (shape, w - m, w - m - l, pointerCentre(), halfBase);
    }
    return shape;
}

juce::Path SpeechBubble::getInnerShape() const
{
    const float w = (float) getWidth(), h = (float) getHeight(), l = m_pointerLength;
    const float border = (float) borderWidth, inset = (float) (margin + borderWidth);
    const float halfBase = m_pointerBaseWidth / 2.0f;
    juce::Path shape;
    shape.addRoundedRectangle (m_pointerOnLeft ? l + inset : inset, inset, w - l - 2.0f * inset, h - 2.0f * inset, cornerSize);
    if (l > 0.0f && halfBase > 0.0f)
    {
        // Each edge of the white triangle runs one rim width inside the outer pointer's edge.
        const float k = border * std::sqrt (halfBase * halfBase + l * l);
        // k / l is how far a sloping edge moves vertically when shifted by one rim width at right
        // angles, and k / halfBase how far it moves horizontally. With a rim of 2, a length of 20
        // and a half base of 15, k is 50: the half base shrinks by 2.5 to 12.5 and the tip moves
        // in by 3.33. A pointer too slim for this gets no white triangle.
        const float innerHalfBase = halfBase - k / l;
        if (innerHalfBase > 0.0f)
        {
            const float tipInset = k / halfBase;
            // The base reaches one rim width past the outer base, to the edge of the white body,
            // so no grey line is left between pointer and panel.
            if (m_pointerOnLeft)
                addTriangle (shape, (float) margin + tipInset, (float) margin + l + border, pointerCentre(), innerHalfBase);
            else
                addTriangle (shape, w - (float) margin - tipInset, w - (float) margin - l - border, pointerCentre(), innerHalfBase);
        }
    }
    return shape;
}

void SpeechBubble::resized()
{
    // Dropped first, so that each early return leaves no shadow rather than one of the old size.
    m_shadow = {};
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Without memory for either image the bubble is drawn without its shadow.
    auto sharp = ImagePixels::make (juce::Image::ARGB, getWidth(), getHeight(), true, "a speech bubble's shadow");
    if (! sharp.isValid())
        return;
    {
        juce::Graphics g (sharp);
        g.setColour (juce::Colours::black);
        g.fillPath (getOuterShape());
    }
    // Into a second image: blurring in place would read pixels the kernel has already
    // written and smear the shadow toward the bottom right.
    juce::ImageConvolutionKernel kernel (shadowKernelSize);
    kernel.createGaussianBlur (shadowRadius);
    auto blurred = ImagePixels::make (juce::Image::ARGB, getWidth(), getHeight(), true, "a speech bubble's shadow");
    if (! blurred.isValid())
        return;
    kernel.applyToImage (blurred, sharp, sharp.getBounds());
    m_shadow = blurred;
}

void SpeechBubble::paint (juce::Graphics& g)
{
    if (m_shadow.isValid())
        g.drawImageAt (m_shadow, 0, 0);
    g.setColour (rimColour);
    g.fillPath (getOuterShape());
    g.setColour (juce::Colours::white);
    g.fillPath (getInnerShape());
}
} // namespace Linkora

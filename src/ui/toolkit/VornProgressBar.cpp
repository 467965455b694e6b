/*
 * Paints a horizontal progress bar from a left cap, a tiled middle and a right cap, each in grey
 * and green, and eases it towards rising values. A new progress value is clamped to 0..1 and kept
 * as the target, while painting reads only the shown value. Stepping moves the shown value up to
 * the target and keeps a timer running until it gets there. Art comes from embedded resources, or
 * is drawn in code for a missing one.
 */
#include "VornProgressBar.h"
#include "core/ImagePixels.h"
#include "core/ResourceRegistry.h"

namespace Linkora
{
namespace
{
enum class Part { leftCap, tile, rightCap };

/** A cap or tile drawn in code, for a resource the build did not embed: a flat bar with
    rounded ends. */
juce::Image drawnSlice (juce::Colour colour, Part part)
{
    constexpr int height = 14, capWidth = 6;
    const int width = part == Part::tile ? 1 : capWidth;
    auto image = ImagePixels::make (juce::Image::ARGB, width, height, true, "a progress bar's slice");
    if (! image.isValid())
        return image;
    juce::Graphics g (image);
    g.setColour (colour);
    // Each cap is half of one 12 by 14 rounded rectangle. The right cap starts it at x = -6, so
    // its left half is clipped and the edge meeting the tiles stays straight.
    if (part == Part::tile)
        g.fillAll();
    else
        g.fillRoundedRectangle (part == Part::leftCap ? 0.0f : (float) -width, 0.0f, 2.0f * (float) width, (float) height, 4.0f);
    return image;
}

juce::Image artImage (const char* name, juce::Colour colour, Part part)
{
    return hasResource (name) ? getResourceImage (name) : drawnSlice (colour, part);
}
} // namespace

VornProgressBar::Art VornProgressBar::loadArt()
{
    const juce::Colour grey (0xffc8c8c8), green (0xff6cb33f);
    return { artImage ("status_bar_left_grey_png", grey, Part::leftCap),
             artImage ("status_bar_center_grey_png", grey, Part::tile),
             artImage ("status_bar_right_grey_png", grey, Part::rightCap),
             artImage ("status_bar_left_green_png", green, Part::leftCap),
             artImage ("status_bar_center_green_png", green, Part::tile),
             artImage ("status_bar_right_green_png", green, Part::rightCap) };
}

VornProgressBar::VornProgressBar() : VornProgressBar (loadArt()) {}

VornProgressBar::VornProgressBar (const Art& art) : m_art (art)
{
    setSize (100, m_art.centreGreen.getHeight());
}

VornProgressBar::~VornProgressBar()
{
    stopTimer();
}

void VornProgressBar::setShown (float value)
{
    if (value == m_shown)
        return;
    m_shown = value;
    repaint();
}

void VornProgressBar::setProgress (float target)
{
    m_target = juce::jlimit (0.0f, 1.0f, target);
    step();
}

void VornProgressBar::step()
{
    // Only a rise larger than stepSize is eased; a smaller rise or any fall lands at once.
    if (m_target - m_shown > stepSize)
    {
        setShown (m_shown + stepSize);
        startTimer (stepMs);
    }
    else
    {
        stopTimer();
        // Assigning the target itself leaves no rounding error from the added steps, so a full bar
        // reaches exactly 1, which the green right cap needs.
        setShown (m_target);
    }
}

bool VornProgressBar::isEasing() const
{
    return isVisible() && m_shown < m_target && isTimerRunning();
}

void VornProgressBar::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto& left = m_shown > 0.0f ? m_art.leftGreen : m_art.leftGrey;
    const auto& right = m_shown >= 1.0f ? m_art.rightGreen : m_art.rightGrey;
    // Width of green after the left cap: at 100 wide, 0.5 shown and a 6 pixel cap, 50 - 6 = 44.
    // Small values would go negative, hence the floor at 0.
    const int filled = juce::jmax (0, (int) ((float) w * m_shown) - left.getWidth());
    const int inner = w - left.getWidth() - right.getWidth();

    g.setOpacity (1.0f);
    g.drawImageAt (left, 0, 0);
    if (filled > 0)
    {
        g.setTiledImageFill (m_art.centreGreen, left.getWidth(), 0, 1.0f);
        g.fillRect (left.getWidth(), 0, juce::jmin (inner, filled), h);
    }
    if (filled < inner)
    {
        g.setTiledImageFill (m_art.centreGrey, left.getWidth() + filled, 0, 1.0f);
        g.fillRect (left.getWidth() + filled, 0, inner - filled, h);
    }
    g.drawImageAt (right, w - right.getWidth(), 0);
}
} // namespace Linkora

#include "VornDropShadower.h"
#include "core/ImagePixels.h"
#include "platform/WindowShape.h"
#include "platform/WindowStacking.h"

#include <vector>

namespace Linkora
{
//==============================================================================
/** One side of the shadow: a window (or a sibling of the owner) that paints its slices. */
class VornDropShadower::ShadowWindow : public juce::Component
{
public:
    ShadowWindow (juce::Component& owner, const std::array<juce::Image, numSlices>& slices, Side side)
        : m_slices (slices), m_side (side)
    {
        setInterceptsMouseClicks (false, false);
        if (owner.isOnDesktop())
        {
            setSize (1, 1);
            addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
        }
        else if (auto* parent = owner.getParentComponent())
        {
            parent->addChildComponent (this);
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.setOpacity (1.0f);
        // Smoothing a tiled slice on a scaled display blends its first row or column with
        // its last, which draws a dark line along the shadow's outer border.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        const int w = getWidth(), h = getHeight();
        if (m_side == top || m_side == bottom)
        {
            // A fill of a slice that got no pixels would be plain black.
            const auto& edge = slice (m_side == top ? topEdge : bottomEdge);
            if (! edge.isValid())
                return;
            g.setTiledImageFill (edge, 0, 0, 1.0f);
            g.fillAll();
            return;
        }

        const bool isLeft = m_side == left;
        const auto& upper = slice (isLeft ? topLeftCorner : topRightCorner);
        const auto& lower = slice (isLeft ? bottomLeftCorner : bottomRightCorner);
        const auto& edge = slice (isLeft ? leftEdge : rightEdge);
        const int upperHeight = juce::jmin (h / 2, upper.getHeight());
        const int lowerHeight = juce::jmin (h - h / 2, lower.getHeight());

        g.drawImage (upper, 0, 0, upper.getWidth(), upperHeight, 0, 0, upper.getWidth(), upperHeight);
        g.drawImage (lower, 0, h - lowerHeight, lower.getWidth(), lowerHeight,
                     0, lower.getHeight() - lowerHeight, lower.getWidth(), lowerHeight);
        const int middle = h - upperHeight - lowerHeight;
        if (middle > 0)
        {
            // The right edge slice starts at the owner's rounded border, the left one at the
            // window's outer border: both are drawn where they were cut.
            const int x = isLeft ? 0 : w - edge.getWidth();
            g.setTiledImageFill (edge, x, 0, 1.0f);
            g.fillRect (x, upperHeight, edge.getWidth(), middle);
        }
    }

private:
    const juce::Image& slice (Slice index) const { return m_slices[(size_t) index]; }

    const std::array<juce::Image, numSlices>& m_slices;
    const Side m_side;
};

//==============================================================================
VornDropShadower::VornDropShadower (float alpha, float blurRadius, float cornerRadius)
    : m_edge ((int) blurRadius), m_alpha (alpha), m_blurRadius (blurRadius), m_cornerRadius (cornerRadius)
{
}

VornDropShadower::~VornDropShadower()
{
    if (m_owner != nullptr)
        m_owner->removeComponentListener (this);
    m_inDestructor = true;
    deleteShadows();
}

std::unique_ptr<VornDropShadower> VornDropShadower::createFor (juce::Component& owner)
{
    const auto radius = (float) static_cast<double> (owner.getProperties().getWithDefault ("radius", 0.0));
    auto shadower = std::make_unique<VornDropShadower> (defaultAlpha, defaultBlurRadius, radius);
    shadower->setOwner (&owner);
    return shadower;
}

void VornDropShadower::setOwner (juce::Component* component)
{
    if (m_owner != nullptr)
        m_owner->removeComponentListener (this);
    deleteShadows();
    m_owner = component;
    if (component != nullptr)
        component->addComponentListener (this);
    updateShadows();
}

juce::Component* VornDropShadower::getShadowWindow (Side side) const
{
    return m_windows[(size_t) side].get();
}

//==============================================================================
juce::Image VornDropShadower::getBlurredSquare (int edge, int xOffset, int yOffset, float alpha, float blurRadius,
                                                float cornerRadius)
{
    // The corner radius belongs in the key: two boxes with different corners sharing one
    // image would give one of them a shadow of the other's shape.
    const juce::String key = juce::String (edge) + "," + juce::String (xOffset) + "," + juce::String (yOffset) + ","
                             + juce::String (alpha) + "," + juce::String (cornerRadius);
    const auto hash = key.hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isValid())
        return image;

    const int size = 5 * edge;
    // Without memory for the pixels the box is drawn without a shadow, and asks again next time.
    image = ImagePixels::make (juce::Image::ARGB, juce::jmax (1, size), juce::jmax (1, size), true, "a box's shadow");
    if (! image.isValid())
        return {};
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black.withAlpha (alpha));
        g.fillRoundedRectangle ((float) (edge + xOffset), (float) (edge + yOffset), (float) (3 * edge), (float) (3 * edge),
                                cornerRadius);
    }
    juce::ImageConvolutionKernel blur (juce::roundToInt (2.0f * blurRadius));
    blur.createGaussianBlur (blurRadius);
    const auto sharp = ImagePixels::copy (image, "a box's shadow");  // the blur must read pixels it has not written yet
    if (! sharp.isValid())
        return {};
    blur.applyToImage (image, sharp, image.getBounds().withPosition (xOffset, yOffset).getIntersection (image.getBounds()));
    juce::ImageCache::addImageToCache (image, hash);
    return image;
}

bool VornDropShadower::canHaveShadows() const
{
    const auto* owner = m_owner.getComponent();
    if (owner == nullptr || ! owner->isVisible() || owner->getWidth() <= 0 || owner->getHeight() <= 0)
        return false;
    if (auto* peer = owner->getPeer(); peer != nullptr && peer->isMinimised())
        return false;
    // A window of its own can only show a soft shadow where a compositor blends windows;
    // elsewhere its transparent pixels would show black.
    return owner->getParentComponent() != nullptr || Platform::canBlendWindows();
}

void VornDropShadower::updateShadows()
{
    if (m_inDestructor || m_reentrant || m_owner == nullptr)
        return;
    const juce::ScopedValueSetter<bool> guard (m_reentrant, true);
    auto& owner = *m_owner;

    bool created = false;
    if (m_windows[0] == nullptr && canHaveShadows())
    {
        const auto square = getBlurredSquare (m_edge, m_xOffset, m_yOffset, m_alpha, m_blurRadius, m_cornerRadius);
        const int E = m_edge, W = square.getWidth(), H = square.getHeight(), R = (int) m_cornerRadius;
        const juce::Rectangle<int> areas[numSlices] = {
            { 0, 2 * E, E, 1 },                     { 0, 0, E + R, 2 * E },         { 0, H - 2 * E, E + R, 2 * E },
            { W - R - E, 2 * E, R + E, 1 },         { W - R - E, 0, R + E, 2 * E }, { W - R - E, H - 2 * E, R + E, 2 * E },
            { R + E, 0, 1, E },                     { R + E, H - E, 1, E },
        };
        for (size_t i = 0; i < m_slices.size(); ++i)
            m_slices[i] = ImagePixels::copy (square.getClippedImage (areas[i]), "a box's shadow");
        for (size_t i = 0; i < m_windows.size(); ++i)
            m_windows[i] = std::make_unique<ShadowWindow> (owner, m_slices, (Side) i);
        created = true;
    }
    if (m_windows[0] == nullptr)
        return;

    for (auto& window : m_windows)
    {
        window->setAlwaysOnTop (owner.isAlwaysOnTop());
        window->setVisible (owner.isVisible());
    }
    const int E = m_edge, R = (int) m_cornerRadius;
    const auto b = owner.getBounds();
    m_windows[left]->setBounds (b.getX() - E, b.getY() - E, E + R, b.getHeight() + 2 * E);
    m_windows[right]->setBounds (b.getRight() - R, b.getY() - E, E + R, b.getHeight() + 2 * E);
    const int across = juce::jmax (0, b.getWidth() - 2 * R);
    m_windows[top]->setBounds (b.getX() + R, b.getY() - E, across, E);
    m_windows[bottom]->setBounds (b.getX() + R, b.getBottom(), across, E);

    if (created)
        stackUnderOwner();
}

void VornDropShadower::bringShadowsToFront()
{
    if (m_reentrant || m_owner == nullptr)
        return;
    updateShadows();
    // A window manager that keeps its own order of the windows (metacity composited) answers
    // the shadows put under the box by putting the box under them again, which comes back
    // here: the two went back and forth without end and the program answered nothing else.
    // After a few such rounds the shadows stay where that window manager wants them, until
    // the box has been left alone for a second.
    const auto now = juce::Time::getMillisecondCounter();
    m_closeRestacks = now - m_lastRestack < 1000 ? m_closeRestacks + 1 : 0;
    m_lastRestack = now;
    if (m_closeRestacks > maxCloseRestacks)
        return;
    const juce::ScopedValueSetter<bool> guard (m_reentrant, true);
    stackUnderOwner();
}

void VornDropShadower::stackUnderOwner()
{
    auto* owner = m_owner.getComponent();
    if (owner == nullptr || m_windows[0] == nullptr)
        return;
    if (auto* ownerPeer = owner->isOnDesktop() ? owner->getPeer() : nullptr)
    {
        // Windows of their own: the toolkit's toBehind would put each shadow window over the
        // owner on X11, darkening its rim and covering its transparent corners.
        std::vector<void*> shadows;
        for (auto& window : m_windows)
            if (auto* peer = window->getPeer())
                shadows.push_back (peer->getNativeHandle());
        Platform::stackUnder (ownerPeer->getNativeHandle(), shadows);
        return;
    }
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        (*it)->toBehind (owner);
}

void VornDropShadower::deleteShadows()
{
    for (auto& window : m_windows)
        window.reset();
}

void VornDropShadower::componentMovedOrResized (juce::Component&, bool, bool) { updateShadows(); }
void VornDropShadower::componentVisibilityChanged (juce::Component&) { updateShadows(); }
void VornDropShadower::componentBroughtToFront (juce::Component&) { bringShadowsToFront(); }

void VornDropShadower::componentParentHierarchyChanged (juce::Component&)
{
    deleteShadows();
    updateShadows();
}
} // namespace Linkora

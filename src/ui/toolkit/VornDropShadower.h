#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

namespace Linkora
{
/**
    A soft black shadow around a component, with corners rounded like the component's own:
    four thin windows (left, right, top, bottom) painted from eight slices of one blurred
    rounded square. The corner radius is the owner's component property "radius" (a double;
    0 when absent), so a rounded box gets a rounded shadow.

    It stands on its own rather than deriving from juce::DropShadower: that class's setOwner
    is not virtual, so a subclass handed out by the look and feel would get JUCE's own shadow
    windows as well. A component that wants this shadow owns one and calls setOwner.
    Message thread only.
*/
class VornDropShadower : private juce::ComponentListener
{
public:
    /** The shadow the program's windows and boxes cast. */
    static constexpr float defaultAlpha = 1.0f;
    static constexpr float defaultBlurRadius = 10.0f;

    VornDropShadower (float alpha, float blurRadius, float cornerRadius);
    ~VornDropShadower() override;

    /** A shadower with the program's values and the corner radius of `owner`'s "radius"
        property, already following `owner`. */
    static std::unique_ptr<VornDropShadower> createFor (juce::Component& owner);

    /** Follows `component` (or nothing) from now on and builds its shadow. */
    void setOwner (juce::Component* component);

    /** The slices of the blurred image, by index (for the windows and for tests). */
    enum Slice
    {
        leftEdge, topLeftCorner, bottomLeftCorner,
        rightEdge, topRightCorner, bottomRightCorner,
        topEdge, bottomEdge,
        numSlices
    };

    /** Which side a shadow window paints. */
    enum Side { left, right, top, bottom };

    /** The shadow windows (null before they exist), for tests and pictures. */
    juce::Component* getShadowWindow (Side side) const;
    const juce::Image& getSlice (Slice slice) const { return m_slices[(size_t) slice]; }
    /** The width of the shadow outside the owner: the blur radius, truncated. */
    int getEdge() const { return m_edge; }

    /** The blurred rounded square the slices are cut from, shared through JUCE's image
        cache by edge, offsets and alpha (not by corner radius). */
    static juce::Image getBlurredSquare (int edge, int xOffset, int yOffset, float alpha, float blurRadius,
                                         float cornerRadius);

private:
    static constexpr int maxCloseRestacks = 3;
    class ShadowWindow;

    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBroughtToFront (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    void updateShadows();
    void bringShadowsToFront();
    /** Puts the shadow's windows right under the owner. */
    void stackUnderOwner();
    void deleteShadows();
    bool canHaveShadows() const;

    juce::Component::SafePointer<juce::Component> m_owner;
    std::array<std::unique_ptr<ShadowWindow>, 4> m_windows;
    std::array<juce::Image, numSlices> m_slices;
    int m_edge = 0, m_xOffset = 0, m_yOffset = 0;
    float m_alpha = defaultAlpha, m_blurRadius = defaultBlurRadius, m_cornerRadius = 0.0f;
    bool m_inDestructor = false, m_reentrant = false;
    // The restacks under the owner that followed each other closely (see bringShadowsToFront).
    juce::uint32 m_lastRestack = 0;
    int m_closeRestacks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornDropShadower)
};
} // namespace Linkora

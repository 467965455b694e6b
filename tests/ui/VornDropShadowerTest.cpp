// The rounded drop shadow around a component inside a parent (no desktop needed).

#include "ui/toolkit/VornDropShadower.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
struct Scene
{
    explicit Scene (double radius, int width = 200)
    {
        parent.setSize (600, 400);
        parent.addAndMakeVisible (owner);
        owner.getProperties().set ("radius", radius);
        owner.setBounds (100, 80, width, 120);
    }
    juce::Component parent, owner;
};

// Side windows reach E outside the owner and R into it, so the shadow follows the corners.
TEST (VornDropShadower, SurroundsItsOwnerAndFollowsItsCorners)
{
    for (const double radius : { 0.0, 10.0 })
    {
        SCOPED_TRACE (radius);
        Scene scene (radius);
        auto shadower = VornDropShadower::createFor (scene.owner);
        const int E = shadower->getEdge(), R = (int) radius;
        EXPECT_EQ (E, 10);
        const juce::Rectangle<int> expected[] = {
            { 100 - E, 80 - E, E + R, 120 + 2 * E },
            { 300 - R, 80 - E, E + R, 120 + 2 * E },
            { 100 + R, 80 - E, 200 - 2 * R, E },
            { 100 + R, 200, 200 - 2 * R, E },
        };
        for (int side = 0; side < 4; ++side)
        {
            auto* window = shadower->getShadowWindow ((VornDropShadower::Side) side);
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getBounds(), expected[side]) << side;
            EXPECT_EQ (window->getParentComponent(), &scene.parent);
            EXPECT_LT (scene.parent.getIndexOfChildComponent (window), scene.parent.getIndexOfChildComponent (&scene.owner))
                << "behind the owner";
        }
        EXPECT_EQ (shadower->getSlice (VornDropShadower::topLeftCorner).getBounds(), juce::Rectangle<int> (0, 0, E + R, 2 * E));

        // The shadows follow the owner, and hide with it.
        scene.owner.setTopLeftPosition (150, 90);
        EXPECT_EQ (shadower->getShadowWindow (VornDropShadower::left)->getPosition(), juce::Point<int> (150 - E, 90 - E));
        scene.owner.setVisible (false);
        EXPECT_FALSE (shadower->getShadowWindow (VornDropShadower::bottom)->isVisible());
    }
}

TEST (VornDropShadower, AnOwnerWithoutWidthCastsNoShadowUntilItHasOne)
{
    Scene scene (10.0, 0);
    auto shadower = VornDropShadower::createFor (scene.owner);
    EXPECT_EQ (shadower->getShadowWindow (VornDropShadower::left), nullptr);
    scene.owner.setSize (200, 120);
    EXPECT_NE (shadower->getShadowWindow (VornDropShadower::left), nullptr);
}

// One blurred image serves every shadow of the same shape; another corner radius is another
// shape, not the first one's image.
TEST (VornDropShadower, SharesTheBlurredImageOnlyBetweenEqualShapes)
{
    const auto a = VornDropShadower::getBlurredSquare (10, 0, 0, 1.0f, 10.0f, 10.0f);
    const auto b = VornDropShadower::getBlurredSquare (10, 0, 0, 1.0f, 10.0f, 10.0f);
    const auto square = VornDropShadower::getBlurredSquare (10, 0, 0, 1.0f, 10.0f, 0.0f);
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
    EXPECT_NE (a.getPixelData(), square.getPixelData());
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 50, 50));
    // Rounded corners leave the very corner of the shadow lighter than a square one's.
    EXPECT_LT (a.getPixelAt (12, 12).getAlpha(), square.getPixelAt (12, 12).getAlpha());
    EXPECT_GT (a.getPixelAt (25, 25).getAlpha(), 200) << "solid in the middle";
    EXPECT_LT (a.getPixelAt (0, 0).getAlpha(), 16) << "faded out at the border";
}

TEST (VornDropShadower, LetsGoOfItsWindowsWithItsOwner)
{
    Scene scene (10.0);
    auto shadower = VornDropShadower::createFor (scene.owner);
    ASSERT_EQ (scene.parent.getNumChildComponents(), 5);
    shadower.reset();
    EXPECT_EQ (scene.parent.getNumChildComponents(), 1);
}
} // namespace
} // namespace Linkora::Test

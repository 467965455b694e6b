// The boxes' soft shadows where a compositor blends windows, read back from the X server: the
// shadow's windows are blended windows that stand right under their box, over the window the
// boxes belong to, and leave the screen and come back with their box.
//
// Only a composited display gives a box shadow windows; the program's composited run
// (tests/ui/CMakeLists.txt) starts a compositor and sets LINKORA_TEST_COMPOSITED, where a
// display without one fails these cases instead of skipping them.

#include "BoxTestSupport.h"
#include "NativeWindowProbe.h"
#include "TestSupport.h"
#include "platform/WindowShape.h"
#include "ui/toolkit/ModalStacking.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Linkora::Test
{
namespace
{
/** The window the boxes belong to: an opaque window under them. */
class MainWindowStandIn : public juce::Component
{
public:
    MainWindowStandIn()
    {
        setOpaque (true);
        setBounds (100, 100, 600, 400);
        addToDesktop (0);
        setVisible (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

class ModalBoxShadowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! Platform::canBlendWindows())
        {
            if (std::getenv ("LINKORA_TEST_COMPOSITED") != nullptr)
                FAIL() << "the composited run found no compositor drawing its display";
            GTEST_SKIP() << "no compositor draws this display, so the boxes cast no shadow windows";
        }
        main = std::make_unique<MainWindowStandIn>();
    }

    void TearDown() override { ModalStacking::setMinimiseHandler (nullptr); }

    /** Shows `box` over the stand-in and runs it modally (without waiting for it). */
    static void open (ModalBox& box, juce::Point<int> position)
    {
        box.setTopLeftPosition (position);
        box.setVisible (true);
        box.enterModalState (false);
    }

    static std::vector<const juce::ComponentPeer*> shadowsOf (const ModalBox& box)
    {
        std::vector<const juce::ComponentPeer*> peers;
        for (const auto* window : box.getCompanionWindows())
            peers.push_back (window->getPeer());
        return peers;
    }

    /** Whether, in the root's stacking order, `topFirst`'s boxes stand in that order over the
        stand-in, each with its four shadow windows right under it (nothing between them). What
        was read goes to `seen`, so that a failure prints what was judged. */
    bool stackedRight (const std::vector<const ModalBox*>& topFirst, juce::String& seen) const
    {
        std::vector<const juce::ComponentPeer*> peers { main->getPeer() };
        for (const auto* box : topFirst)
        {
            peers.push_back (box->getPeer());
            const auto shadows = shadowsOf (*box);
            peers.insert (peers.end(), shadows.begin(), shadows.end());
        }
        const auto places = nativeStackingPlaces (peers);
        juce::StringArray text;
        for (int place : places)
            text.add (juce::String (place));
        seen = "places (0 the topmost), the main window, then each box followed by its shadow's windows: "
               + text.joinIntoString (" ");

        const int mainPlace = places[0];
        int above = -1;
        size_t at = 1;
        for (const auto* box : topFirst)
        {
            const int boxPlace = places[at++];
            const size_t count = shadowsOf (*box).size();
            if (count != 4 || boxPlace <= above || boxPlace < 0)
                return false;
            std::vector<int> shadowPlaces (places.begin() + (long) at, places.begin() + (long) (at + count));
            at += count;
            std::sort (shadowPlaces.begin(), shadowPlaces.end());
            for (size_t k = 0; k < count; ++k)
                if (shadowPlaces[k] != boxPlace + 1 + (int) k || shadowPlaces[k] >= mainPlace)
                    return false;
            above = shadowPlaces.back();
        }
        return mainPlace > above;
    }

    /** Waits until every one of `peers` is mapped (or every one unmapped); `seen` lists those
        that were not, as the failure's words. */
    static bool allMapped (const std::vector<const juce::ComponentPeer*>& peers, bool mapped, juce::String& seen)
    {
        // The server may be slow to carry the requests out on a busy machine: the bound only
        // limits how long a failing run waits.
        return waitUntil (
            [&] {
                juce::StringArray wrong;
                for (size_t i = 0; i < peers.size(); ++i)
                    if (nativeWindowIsMapped (*peers[i]) != mapped)
                        wrong.add (juce::String ((int) i));
                seen = "windows (each box, then its shadow's) " + juce::String (mapped ? "unmapped" : "still mapped")
                       + ": " + wrong.joinIntoString (" ");
                return wrong.isEmpty();
            },
            15000, 20, true);
    }

    static std::vector<const juce::ComponentPeer*> windowsOf (const std::vector<const ModalBox*>& boxes)
    {
        std::vector<const juce::ComponentPeer*> peers;
        for (const auto* box : boxes)
        {
            peers.push_back (box->getPeer());
            const auto shadows = shadowsOf (*box);
            peers.insert (peers.end(), shadows.begin(), shadows.end());
        }
        return peers;
    }

    std::unique_ptr<MainWindowStandIn> main;
};

// The shadow is four blended windows round the box, reaching under its rounded rim: over the
// box they would darken its edge and hide its corners' transparency, and under the box below
// they would not show at all. The box opened last stays on top with its shadow whether the
// toolkit brings the open boxes forward (a menu closed, a press outside the top box) or the
// program brings the top box to the front (the window back from the tray).
TEST_F (ModalBoxShadowTest, EachShadowIsBlendedAndStandsRightUnderItsBox)
{
    PlainBox lower ("", "CANCEL", "RESTORE", main.get(), false), upper ("", "CANCEL", "SEND", main.get(), false);
    open (lower, { 180, 200 });
    open (upper, { 240, 260 });
    for (const auto* box : { &lower, &upper })
    {
        ASSERT_EQ (shadowsOf (*box).size(), 4u);
        EXPECT_EQ (nativeWindowDepth (*box->getPeer()), 32) << "the box's rounded corners are left transparent";
        for (const auto* shadow : shadowsOf (*box))
            EXPECT_EQ (nativeWindowDepth (*shadow), 32) << "a shadow window without an alpha channel";
    }

    struct Case
    {
        const char* what;
        std::function<void()> bringForward;
    };
    const Case cases[] = {
        { "the toolkit brings the boxes forward", [] { juce::ModalComponentManager::getInstance()->bringModalComponentsToFront (false); } },
        { "the program brings the top box to the front", [&] { upper.toFront (true); } },
        { "the toolkit brings the boxes forward again", [] { juce::ModalComponentManager::getInstance()->bringModalComponentsToFront (false); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.bringForward();
        juce::String seen;
        EXPECT_TRUE (waitUntil ([&] { return stackedRight ({ &upper, &lower }, seen); }, 15000, 20, true)) << seen;
    }
    upper.exitModalState (0);
    lower.exitModalState (0);
}

// The window minimised (or a box iconified by the window manager, which minimises the window)
// takes every box off the screen with its shadow: a shadow left behind is a dark frame round
// nothing on the desktop. Back, each shadow is on the screen again right under its box.
TEST_F (ModalBoxShadowTest, ShadowsLeaveTheScreenAndComeBackWithTheirBoxes)
{
    struct Case
    {
        const char* what;
        bool byIconifiedBox;
    };
    const Case cases[] = {
        { "the window is minimised", false },
        { "the window manager iconifies the top box", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlainBox lower ("", "CANCEL", "RESTORE", main.get(), false), upper ("", "CANCEL", "SEND", main.get(), false);
        open (lower, { 180, 200 });
        open (upper, { 240, 260 });
        ASSERT_EQ (shadowsOf (lower).size(), 4u);
        ASSERT_EQ (shadowsOf (upper).size(), 4u);
        const auto windows = windowsOf ({ &upper, &lower });
        juce::String seen;
        ASSERT_TRUE (allMapped (windows, true, seen)) << seen;

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (round);
            if (c.byIconifiedBox)
            {
                // What the main window does as it is minimised.
                ModalStacking::setMinimiseHandler ([] { ModalStacking::setOpenBoxesOnScreen (false); });
                ModalStacking::boxMinimised (upper);
            }
            else
            {
                ModalStacking::setOpenBoxesOnScreen (false);
            }
            EXPECT_TRUE (allMapped (windows, false, seen)) << seen;
            // Nothing the toolkit does meanwhile puts one back.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            EXPECT_TRUE (allMapped (windows, false, seen)) << seen;
            EXPECT_TRUE (upper.isCurrentlyModal (true));

            ModalStacking::setOpenBoxesOnScreen (true);
            upper.toFront (true);
            EXPECT_TRUE (allMapped (windows, true, seen)) << seen;
            EXPECT_TRUE (waitUntil ([&] { return stackedRight ({ &upper, &lower }, seen); }, 15000, 20, true)) << seen;
        }
        upper.exitModalState (0);
        lower.exitModalState (0);
    }
}

// Put away in the tray, the window takes every box's native window and its shadow's with it;
// back, each box is on the screen again with a new shadow right under it.
TEST_F (ModalBoxShadowTest, ShadowsGoWithTheirBoxesOffTheDesktopAndComeBackUnderThem)
{
    PlainBox lower ("", "CANCEL", "RESTORE", main.get(), false), upper ("", "CANCEL", "SEND", main.get(), false);
    open (lower, { 180, 200 });
    open (upper, { 240, 260 });
    juce::String seen;
    ASSERT_TRUE (allMapped (windowsOf ({ &upper, &lower }), true, seen)) << seen;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ModalStacking::takeOpenBoxesOffDesktop();
        for (const auto* box : { &upper, &lower })
        {
            EXPECT_FALSE (box->isOnDesktop());
            for (const auto* shadow : box->getCompanionWindows())
                EXPECT_FALSE (shadow->isOnDesktop()) << "a shadow kept its window";
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_TRUE (upper.isCurrentlyModal (true));
        EXPECT_TRUE (lower.isCurrentlyModal (false));

        ModalStacking::setOpenBoxesOnScreen (true);
        upper.toFront (true);
        ASSERT_EQ (shadowsOf (lower).size(), 4u);
        ASSERT_EQ (shadowsOf (upper).size(), 4u);
        EXPECT_TRUE (allMapped (windowsOf ({ &upper, &lower }), true, seen)) << seen;
        EXPECT_TRUE (waitUntil ([&] { return stackedRight ({ &upper, &lower }, seen); }, 15000, 20, true)) << seen;
    }
    upper.exitModalState (0);
    lower.exitModalState (0);
}
} // namespace
} // namespace Linkora::Test

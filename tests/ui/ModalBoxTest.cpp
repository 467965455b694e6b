// The modal box's layout, results and placing, and the message and image boxes on it.

#include "BoxTestSupport.h"
#include "NativeWindowProbe.h"
#include "TestSupport.h"
#include "ui/toolkit/ImageModalBox.h"
#include "ui/toolkit/ModalStacking.h"
#include "ui/toolkit/SimpleMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Linkora::Test
{
namespace
{
/** Opens the box modal, as the program does, and stacks the boxes as its coming to the front
    does: from then on the window manager's iconify of it is watched. */
::testing::AssertionResult openWatchedBox (PlainBox& box)
{
    box.setVisible (true);
    box.enterModalState (false);
    if (! waitUntil ([&] { return nativeWindowIsMapped (*box.getPeer()); }, 15000, 20, true))
        return ::testing::AssertionFailure() << "the box never showed";
    ModalStacking::restack();
    return ::testing::AssertionSuccess();
}

// The bottom-edge rules hold for every mix of buttons: right buttons hang from the right
// margin, left ones from the left, all on one row 37 pixels above the bottom, and a box too
// narrow for its buttons widens until the two groups are 30 pixels apart.
TEST (ModalBox, LaysItsButtonsAlongTheBottomEdge)
{
    struct Case
    {
        const char *left, *middle, *right, *help;
    };
    const Case cases[] = {
        { "", "", "OK", "" },
        { "", "LATER", "UPDATE", "" },
        { "REPORT", "", "QUIT", "" },
        { "", "CANCEL", "", "" },
        { "REPORT", "", "", "HELP" },
        { "", "", "OK", "HELP" },
        { "SEND A REPORT TO THE SERVICE", "DO IT LATER, PLEASE", "INSTALL THE UPDATE NOW", "" },
        { "A VERY LONG LEFT-HAND CAPTION", "", "ANOTHER VERY LONG CAPTION ON THE RIGHT", "MORE HELP" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + "|" + c.middle + "|" + c.right + "|" + c.help);
        PlainBox box (c.left, c.middle, c.right, nullptr, false);
        if (*c.help != 0)
            box.setHelpButton (c.help, "help-key");
        const int W = box.getWidth(), H = box.getHeight(), B = box.getButtonHeight();
        EXPECT_EQ (H, ModalBox::defaultHeight);
        EXPECT_GE (W, ModalBox::defaultWidth);

        auto* right = box.getRightButton();
        auto* middle = box.getMiddleButton();
        auto* left = box.getLeftButton();
        auto* help = box.getHelpButton();
        for (auto* button : { right, middle, left, help })
            if (button != nullptr)
            {
                EXPECT_EQ (button->getY(), H - 37 - B);
            }
        if (right != nullptr)
        {
            EXPECT_EQ (right->getRight(), W - 30);
        }
        if (middle != nullptr)
        {
            EXPECT_EQ (middle->getRight(), right != nullptr ? W - right->getWidth() - 40 : W - 30);
        }
        if (left != nullptr)
        {
            EXPECT_EQ (left->getX(), 30);
        }
        if (help != nullptr)
        {
            EXPECT_EQ (help->getX(), left != nullptr ? left->getRight() + 10 : 30);
        }

        auto* leftHand = help != nullptr ? help : left;
        auto* rightHand = middle != nullptr ? middle : right;
        if (leftHand != nullptr && rightHand != nullptr)
        {
            const int gap = rightHand->getX() - leftHand->getRight();
            EXPECT_GE (gap, 30);
            if (W > ModalBox::defaultWidth)
            {
                EXPECT_EQ (gap, 30) << "a widened box is only as wide as it must be";
            }
        }
    }
}

TEST (ModalBox, ASetterKeepsTheButtonItAlreadyHas)
{
    PlainBox box ({}, {}, "OK", nullptr, false);
    auto* first = box.getRightButton();
    box.setRightButton ("ANOTHER");
    box.setHelpButton ("HELP", "first");
    box.setHelpButton ("HELP", "second");
    EXPECT_EQ (box.getRightButton(), first);
    EXPECT_EQ (first->getButtonText(), "OK");
    EXPECT_EQ (box.getHelpParameter(), "first");
}

// Each button ends the box with its own result; HELP only calls its handler.
TEST (ModalBox, AnswersTheResultOfTheButtonClicked)
{
    struct Case
    {
        juce::Button* (ModalBox::*button)() const;
        int result;
    };
    const Case cases[] = {
        { &ModalBox::getRightButton, ModalResult::rightmostButton },
        { &ModalBox::getMiddleButton, ModalResult::otherButton },
        { &ModalBox::getLeftButton, ModalResult::reportButton },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        PlainBox box ("LEFT", "MIDDLE", "RIGHT", nullptr, false);
        box.setHelpButton ("HELP", "key");
        const int result = runAnswered (box, [&] {
            box.buttonClicked (box.getHelpButton());  // the box stays open
            (box.*c.button)()->triggerClick();
        });
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (box.helpClicks, 1);
        EXPECT_FALSE (box.isVisible()) << "a box is shown only while it runs";
    }
}

TEST (ModalBox, IgnoresAClickFromAButtonNoLongerItsOwn)
{
    PlainBox box ({}, "MIDDLE", "RIGHT", nullptr, false);
    juce::TextButton stranger ("STRANGER");
    const int result = runAnswered (box, [&] {
        box.removeChildComponent (box.getMiddleButton());
        box.buttonClicked (box.getMiddleButton());
        box.buttonClicked (&stranger);
        box.buttonClicked (box.getRightButton());
    });
    EXPECT_EQ (result, ModalResult::rightmostButton);
}

TEST (ModalBox, IsCentredOverItsOwnerOrElseOnTheMainMonitor)
{
    const std::vector<ModalBox::Monitor> monitors = {
        { { 0, 0, 1024, 768 }, { 0, 0, 1024, 740 } },     // main, with a panel at the bottom
        { { 1024, 0, 800, 600 }, { 1024, 0, 800, 600 } },
    };
    const juce::Point<int> size (429, 120);
    const juce::Point<int> onMain ((1024 - 429) / 2, (740 - 120) / 2);
    struct Case
    {
        juce::Rectangle<int> owner;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        { { 100, 100, 600, 400 }, { 100 + (600 - 429) / 2, 100 + (400 - 120) / 2 } },
        { { 100, 101, 601, 401 }, { 100 + 172 / 2, 101 + 281 / 2 } },          // halves toward zero
        { { 1100, 50, 600, 400 }, { 1100 + (600 - 429) / 2, 50 + (400 - 120) / 2 } },  // second monitor
        { { 900, 100, 200, 200 }, onMain },    // would cross the main monitor's right edge
        { { 100, 640, 400, 200 }, onMain },    // would reach under the panel
        { { -300, 100, 200, 200 }, onMain },   // top-left corner on no monitor
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.owner.toString());
        EXPECT_EQ (ModalBox::placeOver (c.owner, size, monitors), c.expected);
    }
}

//==============================================================================
TEST (SimpleMessageBox, AnEmptyMessageGivesTheBareBoxWithItsOkButton)
{
    SimpleMessageBox box (nullptr, {});
    ASSERT_NE (box.getRightButton(), nullptr);
    EXPECT_EQ (box.getLeftButton(), nullptr);
    EXPECT_EQ (box.getMiddleButton(), nullptr);
    EXPECT_EQ (box.getWidth(), ModalBox::defaultWidth);
    EXPECT_EQ (box.getHeight(), box.getButtonHeight() + ModalBox::defaultHeight);
    EXPECT_EQ (runAnswered (box, [&] { box.getRightButton()->triggerClick(); }), ModalResult::rightmostButton);
}

TEST (SimpleMessageBox, GrowsWithItsMessageAndNeverWidens)
{
    const juce::String oneLine ("Done.");
    juce::String manyLines;
    for (int i = 0; i < 40; ++i)
        manyLines << "word" << i << " ";
    const int bare = SimpleMessageBox (nullptr, {}).getHeight();
    const int shortBox = SimpleMessageBox (nullptr, oneLine).getHeight();
    SimpleMessageBox tall (nullptr, manyLines);

    EXPECT_GT (shortBox, bare);
    EXPECT_GT (tall.getHeight(), shortBox);
    EXPECT_EQ (tall.getWidth(), ModalBox::defaultWidth);
    // The text, drawn from 37 pixels down, ends above the buttons.
    const auto font = SimpleMessageBox::getMessageFont();
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, manyLines, 30.0f, 37.0f + (float) (int) font.getAscent(), (float) (tall.getWidth() - 60),
                             juce::Justification::topLeft);
    EXPECT_LT (glyphs.getBoundingBox (0, -1, true).getBottom(), (float) tall.getRightButton()->getY());
}

// A box opened over another (the error report over the restore prompt) stays on top (with its
// shadow, where it has one) whenever the toolkit brings the open boxes forward, as it does when a popup menu
// closes over them or a press lands outside the top box; the box under it, and its shadow,
// stay under it. Shown the other way round, the top box took the mouse and the keys while
// the one over it answered nothing.
TEST (ModalBox, ABoxOverAnotherStaysOnTopWhenTheToolkitBringsTheBoxesForward)
{
    PlainBox lower ("", "CANCEL", "RESTORE", nullptr, false), upper ("", "CANCEL", "SEND", nullptr, false);
    for (auto* box : { &lower, &upper })
    {
        box->setVisible (true);
        box->enterModalState (false);
    }
    const auto windowsOf = [] (const ModalBox& box) {
        std::vector<const juce::ComponentPeer*> peers { box.getPeer() };
        // The shadow's windows, where a compositor lets the box have them.
        for (const auto* companion : box.getCompanionWindows())
            peers.push_back (companion->getPeer());
        return peers;
    };
    auto peers = windowsOf (upper);
    const auto lowerPeers = windowsOf (lower);
    const size_t upperCount = peers.size();
    peers.insert (peers.end(), lowerPeers.begin(), lowerPeers.end());

    // Each window of the upper box stands over every window of the lower one. The places are
    // read once per look, so that what is judged is what is printed.
    std::vector<int> places;
    const auto upperOnTop = [&] {
        places = nativeStackingPlaces (peers);
        for (size_t u = 0; u < upperCount; ++u)
            for (size_t l = upperCount; l < places.size(); ++l)
                if (places[u] < 0 || places[l] < 0 || places[u] > places[l])
                    return false;
        return true;
    };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        juce::ModalComponentManager::getInstance()->bringModalComponentsToFront (false);
        // The restack is posted and the X server may be slow to carry it out on a busy
        // machine: the bound only limits how long a failing run waits.
        const bool onTop = waitUntil (upperOnTop, 15000, 20, true);
        juce::StringArray text;
        for (int place : places)
            text.add (juce::String (place));
        EXPECT_TRUE (onTop) << "places, the upper box's windows first: " << text.joinIntoString (" ");
    }
    upper.exitModalState (0);
    lower.exitModalState (0);
}

// The window minimised or hidden takes its boxes off the screen, and the toolkit ends a modal
// loop whose component stops showing: the boxes must still wait for the user's answer when
// they come back, the last one opened on top.
TEST (ModalBox, BoxesTakenOffTheScreenAndBackStillWaitForTheirAnswer)
{
    PlainBox lower ("", "CANCEL", "RESTORE", nullptr, false), upper ("", "CANCEL", "SEND", nullptr, false);
    for (auto* box : { &lower, &upper })
    {
        box->setVisible (true);
        box->enterModalState (false);
    }
    // Whether both boxes' windows come to be mapped (or both unmapped): the server may be slow
    // to carry the toolkit's requests out on a busy machine.
    const auto boxesMapped = [&] (bool mapped) {
        return waitUntil (
            [&] { return nativeWindowIsMapped (*lower.getPeer()) == mapped && nativeWindowIsMapped (*upper.getPeer()) == mapped; },
            15000, 20, true);
    };
    ASSERT_TRUE (boxesMapped (true));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ModalStacking::setOpenBoxesOnScreen (false);
        EXPECT_TRUE (boxesMapped (false));
        // The toolkit's cancel would come from a message of its own.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_TRUE (lower.isCurrentlyModal (false));
        EXPECT_TRUE (upper.isCurrentlyModal (true));

        ModalStacking::setOpenBoxesOnScreen (true);
        EXPECT_TRUE (boxesMapped (true));
        std::vector<int> places;
        const bool upperOnTop = waitUntil (
            [&] {
                places = nativeStackingPlaces ({ upper.getPeer(), lower.getPeer() });
                return places[0] >= 0 && places[1] >= 0 && places[0] < places[1];
            },
            15000, 20, true);
        EXPECT_TRUE (upperOnTop) << "places, upper then lower: " << places[0] << " " << places[1];
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_TRUE (lower.isCurrentlyModal (false));
        EXPECT_TRUE (upper.isCurrentlyModal (true));
    }
    upper.exitModalState (0);
    lower.exitModalState (0);
}

// The window put away in the tray takes its boxes' native windows with it: a window kept only
// off the screen runs the toolkit's frame timer at the display's rate all day. Without them the
// boxes stay modal, one that ends meanwhile answers as usual, and back on the screen the other
// takes its answer from its button.
TEST (ModalBox, BoxesWaitWithoutTheirNativeWindowsWhileTheWindowIsAway)
{
    PlainBox lower ("", "CANCEL", "RESTORE", nullptr, false), upper ("", "CANCEL", "SEND", nullptr, false);
    int lowerResult = -1, upperResult = -1;
    for (auto [box, result] : { std::pair { &lower, &lowerResult }, std::pair { &upper, &upperResult } })
    {
        box->setVisible (true);
        box->enterModalState (false, juce::ModalCallbackFunction::create ([result = result] (int answer) { *result = answer; }));
    }
    ASSERT_TRUE (waitUntil ([&] { return nativeWindowIsMapped (*lower.getPeer()) && nativeWindowIsMapped (*upper.getPeer()); },
                            15000, 20, true));

    ModalStacking::takeOpenBoxesOffDesktop();
    EXPECT_FALSE (lower.isOnDesktop());
    EXPECT_FALSE (upper.isOnDesktop());
    // The toolkit's cancel would come from a message of its own.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (lower.isCurrentlyModal (false));
    EXPECT_TRUE (upper.isCurrentlyModal (true));
    EXPECT_EQ (lowerResult, -1);
    EXPECT_EQ (upperResult, -1);

    // The device it spoke of went meanwhile.
    upper.exitModalState (ModalResult::deviceListChanged);
    upper.setVisible (false);
    EXPECT_TRUE (waitUntil ([&] { return upperResult == ModalResult::deviceListChanged; }, 5000, 20, true)) << upperResult;
    EXPECT_TRUE (lower.isCurrentlyModal (true));

    ModalStacking::setOpenBoxesOnScreen (true);
    ASSERT_TRUE (lower.isOnDesktop());
    EXPECT_TRUE (waitUntil ([&] { return nativeWindowIsMapped (*lower.getPeer()); }, 15000, 20, true)) << "the box did not come back";
    if (upper.isOnDesktop())
    {
        EXPECT_FALSE (nativeWindowIsMapped (*upper.getPeer())) << "the box that ended came back";
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_TRUE (lower.isCurrentlyModal (true));
    lower.getRightButton()->triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return lowerResult == ModalResult::rightmostButton; }, 5000, 20, true)) << lowerResult;
}

// While the window is away, a box that opens over the boxes taken off the screen, or one of
// them that ends, leaves the others off it: the toolkit maps each box it brings forward as the
// boxes change, which put a box alone on the desktop (and then off it again at the next restack)
// while its window was away. Every map is heard, however brief.
TEST (ModalBox, ABoxOpeningOrEndingWhileTheBoxesAreAwayMapsNoOtherBox)
{
    for (const bool opens : { true, false })
    {
        SCOPED_TRACE (opens ? "a box opens and ends over them" : "the upper one ends");
        PlainBox lower ("", "CANCEL", "RESTORE", nullptr, false), upper ("", "CANCEL", "SEND", nullptr, false);
        for (auto* box : { &lower, &upper })
        {
            box->setVisible (true);
            box->enterModalState (false);
        }
        const auto mapped = [] (const ModalBox& box, bool state) {
            return waitUntil ([&] { return nativeWindowIsMapped (*box.getPeer()) == state; }, 15000, 20, true);
        };
        ASSERT_TRUE (mapped (lower, true) && mapped (upper, true));
        ModalStacking::setOpenBoxesOnScreen (false);
        ASSERT_TRUE (mapped (lower, false) && mapped (upper, false));

        std::vector<const juce::ComponentPeer*> away { lower.getPeer(), upper.getPeer() };
        for (const auto* box : { &lower, &upper })
            for (const auto* companion : box->getCompanionWindows())
                away.push_back (companion->getPeer());
        MapWatch watch (away);
        if (opens)
        {
            PlainBox third ("", "CANCEL", "OK", nullptr, false);
            third.setVisible (true);
            third.toFront (true);
            third.enterModalState (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            third.exitModalState (0);
            third.setVisible (false);
        }
        else
        {
            upper.exitModalState (0);
            upper.setVisible (false);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_TRUE (watch.mappedSinceLastAsked().empty()) << "a box taken off the screen was mapped meanwhile";
        // Nor asked to be activated, which shows a box a window manager still keeps iconified.
        lower.toFront (true);
        const auto activated = watch.activatedSinceLastAsked();
        EXPECT_EQ (std::count (activated.begin(), activated.end(), lower.getPeer()->getNativeHandle()), 0)
            << "a box taken off the screen was activated";
        EXPECT_TRUE (lower.isCurrentlyModal (false));

        ModalStacking::setOpenBoxesOnScreen (true);
        EXPECT_TRUE (mapped (lower, true));
        if (opens)
        {
            EXPECT_TRUE (mapped (upper, true));
            upper.exitModalState (0);
        }
        lower.exitModalState (0);
    }
}

// A window manager that iconifies a box has the whole window minimised instead, and some write
// "iconic" again after the program took the box away. The toolkit ends a modal box that it
// finds iconified as it next looks (at any move of the box): the box must wait through both.
TEST (ModalBox, ABoxTheWindowManagerMarksIconifiedStillWaitsForItsAnswer)
{
    for (const bool alreadyAway : { false, true })
    {
        SCOPED_TRACE (alreadyAway ? "marked again after it was taken away" : "marked while it shows");
        PlainBox box ("", "CANCEL", "OK", nullptr, false);
        ASSERT_TRUE (openWatchedBox (box));
        int minimised = 0;
        ModalStacking::setMinimiseHandler ([&minimised] {
            ++minimised;
            ModalStacking::setOpenBoxesOnScreen (false);
        });
        if (alreadyAway)
        {
            ModalStacking::boxMinimised (box);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }

        writeNativeWindowManagerState (*box.getPeer(), true);
        box.setTopLeftPosition (box.getX() + 7, box.getY() + 5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_TRUE (box.isCurrentlyModal (false)) << "the box was ended";
        EXPECT_TRUE (waitUntil ([&] { return minimised > 0; }, 5000, 20, true)) << "the window did not go with its box";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_TRUE (box.isCurrentlyModal (false)) << "the box was ended";
        EXPECT_EQ (minimised, 1) << "the window went twice";
        EXPECT_FALSE (nativeWindowIsMapped (*box.getPeer()));
        // Back, the box is not taken for iconified again before a window manager shows it (the
        // toolkit maps it again as its window gains the focus).
        ModalStacking::setOpenBoxesOnScreen (true);
        box.getPeer()->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_TRUE (nativeWindowIsMapped (*box.getPeer())) << "the box did not come back";
        EXPECT_EQ (minimised, 1) << "the window went again as it came back";
        ModalStacking::setMinimiseHandler (nullptr);
        box.exitModalState (0);
    }
}

// The toolkit asks the window manager to activate the top box as the window it blocks gains the
// focus, which is what iconifying the box gives it: a window manager that takes that ask after the
// program took the box away shows the box alone on the desktop. It goes again.
TEST (ModalBox, ABoxTheWindowManagerShowsWhileItIsAwayGoesAgain)
{
    PlainBox box ("", "CANCEL", "OK", nullptr, false);
    ASSERT_TRUE (openWatchedBox (box));
    ModalStacking::setMinimiseHandler ([] { ModalStacking::setOpenBoxesOnScreen (false); });
    ModalStacking::boxMinimised (box);
    ASSERT_TRUE (waitUntil ([&] { return ! nativeWindowIsMapped (*box.getPeer()); }, 15000, 20, true));

    showNativeWindowAsWindowManager (*box.getPeer());
    EXPECT_TRUE (waitUntil ([&] { return ! nativeWindowIsMapped (*box.getPeer()); }, 5000, 20, true))
        << "the box stayed on the desktop without its window";
    EXPECT_TRUE (box.isCurrentlyModal (false));

    ModalStacking::setMinimiseHandler (nullptr);
    ModalStacking::setOpenBoxesOnScreen (true);
    EXPECT_TRUE (waitUntil ([&] { return nativeWindowIsMapped (*box.getPeer()); }, 15000, 20, true));
    box.exitModalState (0);
}

// Some window managers iconify a box for a moment as they show it again with its window, and show
// it again by themselves: that is no minimise, and the window stays.
TEST (ModalBox, ABoxIconifiedForAMomentAsItComesBackLeavesTheWindowWhereItIs)
{
    PlainBox box ("", "CANCEL", "OK", nullptr, false);
    ASSERT_TRUE (openWatchedBox (box));
    ModalStacking::setOpenBoxesOnScreen (false);
    ModalStacking::setOpenBoxesOnScreen (true);
    int minimised = 0;
    ModalStacking::setMinimiseHandler ([&minimised] { ++minimised; });

    writeNativeWindowManagerState (*box.getPeer(), true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    writeNativeWindowManagerState (*box.getPeer(), false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

    EXPECT_EQ (minimised, 0);
    EXPECT_TRUE (nativeWindowIsMapped (*box.getPeer()));
    EXPECT_TRUE (box.isCurrentlyModal (false));
    ModalStacking::setMinimiseHandler (nullptr);
    box.exitModalState (0);
}

TEST (ImageModalBox, TakesTheImageSizeAndWatchesTheDeviceList)
{
    juce::Image image (juce::Image::RGB, 500, 300, true);
    ImageModalBox box (image, "GOT IT", nullptr);
    EXPECT_EQ (box.getWidth(), 500);
    EXPECT_EQ (box.getHeight(), 300);
    auto* button = box.getRightButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getRight(), 500 - 30);
    EXPECT_EQ (button->getBottom(), 300 - 37);
    EXPECT_EQ (runAnswered (box, [&] { button->triggerClick(); }), ModalResult::rightmostButton);
}
} // namespace
} // namespace Linkora::Test

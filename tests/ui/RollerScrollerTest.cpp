// The roller scroller's phases, driven by a test clock and the ticks its timer would take.

#include "UiTestSupport.h"
#include "ui/toolkit/RollerScroller.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
// One opaque colour fills the whole 40 x 50 window, so a single pixel tells which image lies at
// that spot.
juce::Image solid (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 40, 50, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Counts rather than flags, so an end that is told twice shows up as 2.
struct RecordingListener : RollerScroller::Listener
{
    int rolls = 0, slides = 0;
    void rollEnded (RollerScroller&) override { ++rolls; }
    void slideEnded (RollerScroller&) override { ++slides; }
};

/** A 40 x 50 scroller on a clock that the test moves. */
class RollerScrollerTest : public ::testing::Test
{
protected:
    RollerScrollerTest() { scroller.setSize (40, 50); }

    /** Moves the clock and takes one tick. */
    void tickAt (juce::uint32 ms)
    {
        // The clock moves before the tick, because the scroller reads the time through the
        // function it was given.
        now = ms;
        scroller.tick();
    }

    // Painting goes into a fresh image, so a spot the scroller leaves alone reads as transparent.
    // Painting also has an effect of its own: it records the shown image.
    juce::Colour pixelAt (int x, int y)
    {
        return paintInto (40, 50, [this] (juce::Graphics& g) { scroller.paint (g); }).getPixelAt (x, y);
    }

    // Declared before the scroller, as members are built in order and the scroller's clock reads
    // this one. The rolls below count from 1000.
    juce::uint32 now = 1000;
    RollerScroller scroller { [this] { return now; } };
    // The scroller gets the addresses of these, and the tests compare them with getShownImage().
    const juce::Image first = solid (juce::Colours::red), second = solid (juce::Colours::green),
                      third = solid (juce::Colours::blue);
};

TEST_F (RollerScrollerTest, RollPauseAndSlideInTheirTimes)
{
    RecordingListener listener;
    scroller.setListener (&listener);
    scroller.setSlideInImage (&third);
    scroller.startRoll (&second, true);
    EXPECT_EQ (scroller.getPhase(), RollerScroller::rolling);
    EXPECT_EQ (scroller.getOffset(), 50) << "the new image starts just below the window";

    tickAt (1100);  // 100 ms of 250: 20 of 50 pixels
    EXPECT_EQ (scroller.getOffset(), 30);
    // At offset 30 the new image covers rows 30 to 49: row 40 is green, row 10 still empty.
    EXPECT_EQ (pixelAt (5, 40), juce::Colours::green);
    EXPECT_EQ (pixelAt (5, 10), juce::Colours::transparentBlack) << "no outgoing image yet: nothing above";

    tickAt (1250);
    EXPECT_EQ (scroller.getOffset(), 0);
    EXPECT_EQ (scroller.getPhase(), RollerScroller::rolling) << "the pause starts at the next tick";
    EXPECT_EQ (listener.rolls, 0);
    // The pause counts from this tick and not from the roll's end at 1250, so its 1000 ms are full
    // at 2280.
    tickAt (1280);
    EXPECT_EQ (scroller.getPhase(), RollerScroller::pausing);
    EXPECT_EQ (listener.rolls, 1);

    tickAt (2280);  // exactly 1000 ms: not more
    EXPECT_EQ (scroller.getPhase(), RollerScroller::pausing) << "the slide waits for more than 1000 ms";
    tickAt (2281);
    EXPECT_EQ (scroller.getPhase(), RollerScroller::sliding);
    EXPECT_EQ (scroller.getOffset(), 40);

    // 125 of 250 ms bring the offset from 40 to 20: columns 0 to 19 still show the old image, 20
    // to 39 the new one.
    tickAt (2281 + 125);  // half the width
    EXPECT_EQ (scroller.getOffset(), 20);
    EXPECT_EQ (pixelAt (5, 5), juce::Colours::green) << "the rolled-in screen slides out to the left";
    EXPECT_EQ (pixelAt (30, 5), juce::Colours::blue);
    EXPECT_EQ (listener.slides, 0);

    // Unlike the roll, the slide ends and tells its listener in the very tick that completes it.
    tickAt (2281 + 250);
    EXPECT_EQ (scroller.getPhase(), RollerScroller::idle);
    EXPECT_EQ (listener.slides, 1);
    EXPECT_EQ (pixelAt (5, 5), juce::Colours::blue);
    EXPECT_EQ (scroller.getShownImage(), &third);
}

TEST_F (RollerScrollerTest, ARollDownBringsTheNewImageFromAboveAndRunsWithoutAListener)
{
    scroller.setSlideInImage (&third);
    scroller.startRoll (&first, true);
    tickAt (1250);
    pixelAt (0, 0);  // painting records the shown image
    EXPECT_EQ (scroller.getShownImage(), &first);

    // No tick has come since 1250, so the first roll is still in its rolling phase when the second
    // replaces it.
    now = 5000;
    scroller.startRoll (&second, false);
    EXPECT_EQ (scroller.getOffset(), -50);
    tickAt (5100);
    // 100 of 250 ms move the new image 20 pixels down from -50. It then covers rows up to 19, with
    // the old image from row 20 on.
    EXPECT_EQ (scroller.getOffset(), -30);
    EXPECT_EQ (pixelAt (5, 5), juce::Colours::green) << "the new image comes in at the top";
    EXPECT_EQ (pixelAt (5, 40), juce::Colours::red) << "the old one leaves at the bottom";

    // The phases need about 1.6 seconds at this pace. The limit of 9000 only ends the loop if the
    // scroller never becomes idle.
    for (juce::uint32 t = 5130; scroller.getPhase() != RollerScroller::idle && t < 9000; t += 30)
        tickAt (t);
    EXPECT_EQ (scroller.getPhase(), RollerScroller::idle) << "all phases run without a listener";
}

TEST_F (RollerScrollerTest, MissingImagesAreSkipped)
{
    // No slide-in image is set either, so both the roll and the slide run without a picture.
    scroller.startRoll (nullptr, true);
    for (juce::uint32 t = 1030; scroller.getPhase() != RollerScroller::idle && t < 5000; t += 30)
        tickAt (t);
    EXPECT_EQ (scroller.getPhase(), RollerScroller::idle);
    EXPECT_EQ (countInkedPixels (paintInto (40, 50, [this] (juce::Graphics& g) { scroller.paint (g); })), 0);
}
} // namespace
} // namespace Linkora::Test

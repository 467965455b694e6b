// The puck's LED: which animation a charge shows, the scripts and their parsing, the
// animator's timing on a clock the test moves, and the puck widget's display states.

#include "ui/screens/charger/Animator.h"
#include "ui/screens/charger/LedAnimation.h"
#include "ui/screens/charger/ZylSensor.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
/** A millisecond counter the test moves by hand. */
struct ManualClock
{
    juce::uint32 now = 1000;
    std::function<juce::uint32()> function() { return [this] { return now; }; }
};

/** The names of the frames an animator shows, one per tick, `ticks` ticks `stepMs` apart. */
juce::StringArray framesShown (Animator& animator, ManualClock& clock, int ticks, juce::uint32 stepMs)
{
    juce::StringArray shown { animator.getShownImageName() };
    for (int i = 0; i < ticks; ++i)
    {
        clock.now += stepMs;
        animator.timerCallback();
        shown.add (animator.getShownImageName());
    }
    return shown;
}
} // namespace

TEST (LedAnimation, EachChargeBandHasItsAnimation)
{
    const struct
    {
        int level, key;
    } cases[] = { { 0, 0 }, { 19, 0 }, { 20, 1 }, { 59, 1 }, { 60, 2 }, { 99, 2 }, { 100, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ (LedAnimation::keyForLevel (c.level), c.key) << "level " << c.level;
}

TEST (LedAnimation, ScriptsNameEmbeddedFramesInOrder)
{
    const struct
    {
        int key;
        int framesPerSecond;
        std::size_t frames;
        const char* first;
        const char* last;
    } cases[] = {
        { LedAnimation::redPulse, 30, 65, "zyl_led_r0001_png", "zyl_led_r0065_png" },
        { LedAnimation::yellowPulse, 30, 65, "zyl_led_y0001_png", "zyl_led_y0065_png" },
        { LedAnimation::greenPulse, 30, 65, "zyl_led_g0001_png", "zyl_led_g0065_png" },
        { LedAnimation::steadyGreen, 15, 1, "zyl_led_g0034_png", "zyl_led_g0034_png" },
        { LedAnimation::identifyBlink, 5, 2, "zyl_led_g0034_png", "zyl_led_g0001_png" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto* animation = LedAnimation::get (c.key);
        ASSERT_NE (animation, nullptr);
        EXPECT_EQ (animation->framesPerSecond, c.framesPerSecond);
        ASSERT_EQ (animation->frames.size(), c.frames);
        EXPECT_EQ (animation->frames.front().name, c.first);
        EXPECT_EQ (animation->frames.back().name, c.last);
        // Every frame is a picture the program carries, drawn the size of the puck.
        for (const auto& frame : animation->frames)
        {
            ASSERT_TRUE (frame.image.isValid()) << frame.name;
            EXPECT_EQ (frame.image.getWidth(), animation->frames.front().image.getWidth());
        }
    }
    EXPECT_EQ (LedAnimation::get (LedAnimation::redPulse), LedAnimation::get (LedAnimation::redPulse)) << "built once, shared";
}

TEST (LedAnimation, ParsingKeepsTicksAndStopsAtTheEndOfAShortScript)
{
    const auto animation = LedAnimation::parse ("10 3\nzyl_led_g0001_png 2\n zyl_led_g0002_png\t5\nzyl_led_g0003_png");
    EXPECT_EQ (animation.framesPerSecond, 10);
    ASSERT_EQ (animation.frames.size(), 2u) << "the third frame has no ticks";
    EXPECT_EQ (animation.frames[0].ticks, 2);
    EXPECT_EQ (animation.frames[1].name, "zyl_led_g0002_png");
    EXPECT_EQ (animation.frames[1].ticks, 5);
    EXPECT_TRUE (LedAnimation::parse ("").frames.empty());
    EXPECT_FALSE (LedAnimation::parse ("5 1 no_such_image_png 1").frames.front().image.isValid())
        << "an unknown picture is an empty frame, not the end of the program";
}

TEST (LedAnimation, AFrameIsRepaintedOnlyWhereItHasInk)
{
    juce::Image image (juce::Image::ARGB, 20, 30, true);
    EXPECT_TRUE (LedAnimation::inkedBounds (image).isEmpty());
    image.setPixelAt (3, 4, juce::Colours::green);
    image.setPixelAt (12, 20, juce::Colours::red.withAlpha ((juce::uint8) 1));
    EXPECT_EQ (LedAnimation::inkedBounds (image), juce::Rectangle<int> (3, 4, 10, 17));
    // The LED frames have ink around the LED only, well inside the puck.
    const auto& frame = LedAnimation::get (LedAnimation::greenPulse)->frames[33];
    EXPECT_FALSE (frame.inked.isEmpty());
    EXPECT_LT (frame.inked.getWidth() * frame.inked.getHeight(), frame.image.getWidth() * frame.image.getHeight() / 4);
}

TEST (Animator, TheIdentifyBlinkAlternatesEvery200MsAndLoops)
{
    ManualClock clock;
    Animator animator;
    animator.setClock (clock.function());
    animator.setAnimationAndPlay (LedAnimation::get (LedAnimation::identifyBlink));
    EXPECT_EQ (animator.getTickPeriodMs(), 200);
    EXPECT_TRUE (animator.isTimerRunning());

    // A tick before the frame's time changes nothing; at its time the next frame shows.
    EXPECT_EQ (framesShown (animator, clock, 2, 199).joinIntoString (","), "zyl_led_g0034_png,zyl_led_g0034_png,zyl_led_g0001_png");
    EXPECT_EQ (framesShown (animator, clock, 3, 200).joinIntoString (","),
               "zyl_led_g0001_png,zyl_led_g0034_png,zyl_led_g0001_png,zyl_led_g0034_png");
}

TEST (Animator, TheSteadyLightShowsOneFrameAndStartsNoTimer)
{
    Animator animator;
    animator.setAnimationAndPlay (LedAnimation::get (LedAnimation::steadyGreen));
    EXPECT_EQ (animator.getShownImageName(), "zyl_led_g0034_png");
    EXPECT_FALSE (animator.isTimerRunning());
    EXPECT_EQ (animator.getTickPeriodMs(), 66);
}

TEST (Animator, AFrameEndsAtItsDeadlineEvenWhenTheCounterWraps)
{
    // The frame's 33 ms end just before the counter wraps (after 49 days); the tick comes after.
    ManualClock clock;
    clock.now = 0xffffffffu - 40;
    Animator animator;
    animator.setClock (clock.function());
    animator.setAnimationAndPlay (LedAnimation::get (LedAnimation::redPulse));
    clock.now += 20;
    animator.timerCallback();
    EXPECT_EQ (animator.getFrameIndex(), 0);
    clock.now += 30;  // past the counter's end
    animator.timerCallback();
    EXPECT_EQ (animator.getFrameIndex(), 1) << "a light that waits for the counter to come round again stands still for 49 days";
}

TEST (ZylSensor, ChargingFollowsTheLevelAndALevelChangeRestartsThePulse)
{
    ManualClock clock;
    ZylSensor puck (ZylSensor::bodyMode);
    auto& led = puck.getLed().getInner();
    led.setClock (clock.function());

    // Level changes while idle are kept but show nothing.
    puck.setBattery (45);
    EXPECT_EQ (led.getAnimation(), nullptr);

    puck.startCharging();
    EXPECT_EQ (led.getAnimation(), LedAnimation::get (LedAnimation::yellowPulse));
    clock.now += 100;
    led.timerCallback();
    EXPECT_GT (led.getFrameIndex(), 0);

    // Another level in the same band starts the pulse over.
    puck.setBattery (30);
    EXPECT_EQ (led.getAnimation(), LedAnimation::get (LedAnimation::yellowPulse));
    EXPECT_EQ (led.getFrameIndex(), 0);

    const struct
    {
        int level;
        int key;
        int stored;
    } cases[] = { { -5, LedAnimation::redPulse, 0 }, { 75, LedAnimation::greenPulse, 75 }, { 140, LedAnimation::steadyGreen, 100 } };
    for (const auto& c : cases)
    {
        puck.setBattery (c.level);
        EXPECT_EQ (led.getAnimation(), LedAnimation::get (c.key)) << c.level;
        EXPECT_EQ (puck.getBatteryLevel(), c.stored);
    }

    puck.goIdle();
    EXPECT_EQ (led.getAnimation(), nullptr);
    EXPECT_FALSE (led.isTimerRunning());
    EXPECT_EQ (puck.getBatteryLevel(), -1);

    // Back in the charger the red pulse starts at once, until a level is read.
    puck.startCharging();
    EXPECT_EQ (led.getAnimation(), LedAnimation::get (LedAnimation::redPulse));

    puck.startIdentify();
    EXPECT_EQ (led.getAnimation(), LedAnimation::get (LedAnimation::identifyBlink));
    EXPECT_EQ (puck.getDisplayState(), ZylSensor::identify);
}

TEST (ZylSensor, TheLedLeavesClicksToThePuck)
{
    ZylSensor puck (ZylSensor::informationMode);
    puck.setVisible (true);
    EXPECT_EQ (puck.getLed().getX(), 10);
    EXPECT_GT (puck.getWidth(), puck.getLed().getWidth());
    const auto centre = puck.getLed().getBounds().getCentre();
    EXPECT_EQ (puck.getComponentAt (centre), &puck) << "the LED must not take the click that opens the information box";
}
} // namespace Linkora::Test

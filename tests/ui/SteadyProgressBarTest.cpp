#include "UiTestSupport.h"
#include "ui/screens/SteadyProgressBar.h"

#include <gtest/gtest.h>

namespace Linkora
{
namespace
{
using Test::samePixels;

/** Counts the repaints a component asks for, in place of its cached image. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    int count = 0;
};

// The bar replaces the stock one in the main window: the same value must look the same,
// including the rounded percentage and both ends of the range.
TEST (SteadyProgressBar, LooksLikeTheStockBarAtTheSameValue)
{
    for (const double value : { 0.0, 0.004, 0.005, 0.25, 0.5, 0.996, 1.0 })
    {
        SCOPED_TRACE (value);
        double stockValue = value;
        juce::ProgressBar stock (stockValue);
        stock.setSize (432, 24);
        SteadyProgressBar bar;
        bar.setSize (432, 24);
        bar.setProgress (value);

        EXPECT_DOUBLE_EQ (bar.getProgress(), value);
        EXPECT_EQ (bar.isOpaque(), stock.isOpaque());
        EXPECT_TRUE (samePixels (bar.createComponentSnapshot (bar.getLocalBounds()),
                                 stock.createComponentSnapshot (stock.getLocalBounds())));
    }
}

TEST (SteadyProgressBar, DiffersFromTheStockBarAtAnotherValue)
{
    double stockValue = 0.5;
    juce::ProgressBar stock (stockValue);
    stock.setSize (432, 24);
    SteadyProgressBar bar;
    bar.setSize (432, 24);
    bar.setProgress (0.25);

    EXPECT_FALSE (samePixels (bar.createComponentSnapshot (bar.getLocalBounds()),
                              stock.createComponentSnapshot (stock.getLocalBounds())));
}

// An idle window must not repaint: only a new value (after limiting to 0..1) asks for one.
TEST (SteadyProgressBar, RepaintsOnlyWhenTheShownValueChanges)
{
    struct Step
    {
        double set;
        double shown;
        bool repaints;
    };
    const Step steps[] = {
        { 0.0, 0.0, false },   // the value it starts with
        { 0.3, 0.3, true },
        { 0.3, 0.3, false },
        { 1.0, 1.0, true },
        { 1.0, 1.0, false },   // the stock bar keeps repainting here
        { 7.0, 1.0, false },   // limited to the value already shown
        { -1.0, 0.0, true },
        { -0.5, 0.0, false },
    };

    SteadyProgressBar bar;
    bar.setSize (200, 20);
    bar.setVisible (true);
    auto* counter = new RepaintCounter();
    bar.setCachedComponentImage (counter);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.set);
        const int before = counter->count;
        bar.setProgress (step.set);
        EXPECT_DOUBLE_EQ (bar.getProgress(), step.shown);
        EXPECT_EQ (counter->count > before, step.repaints);
    }
}
} // namespace
} // namespace Linkora

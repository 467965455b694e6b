#pragma once

// Running a modal box from a test: what the "user" does is queued on the message thread
// before the box's loop starts, and a box nobody answers is ended with a result no box
// gives, so that a fault fails the test instead of hanging it.

#include "ui/toolkit/ModalBox.h"

#include <functional>

namespace Linkora::Test
{
/** The result of a box that was still open when the test gave up on it. */
constexpr int unansweredBox = -99;

/** Runs `box` modally; `answer` runs on the message thread once the loop is going. */
inline int runAnswered (Modal& box, std::function<void()> answer, int giveUpMs = 20000)
{
    struct GiveUp : juce::Timer
    {
        explicit GiveUp (Modal& b) : box (b) {}
        void timerCallback() override
        {
            stopTimer();
            if (box.isCurrentlyModal (false))
                box.exitModalState (unansweredBox);
        }
        Modal& box;
    } giveUp (box);
    giveUp.startTimer (giveUpMs);
    juce::MessageManager::callAsync (std::move (answer));
    return box.runModal();
}

/** A button's caption as a check prints it ("(none)" for a missing button). */
inline juce::String caption (juce::Button* button)
{
    return button != nullptr ? button->getButtonText() : juce::String ("(none)");
}

/** A modal box with nothing of its own to draw. */
class PlainBox : public ModalBox
{
public:
    using ModalBox::ModalBox;
    void paintContent (juce::Graphics&) override {}
    void helpButtonClicked() override { ++helpClicks; }
    int helpClicks = 0;
};
} // namespace Linkora::Test

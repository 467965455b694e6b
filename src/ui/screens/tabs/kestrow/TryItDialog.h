#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class KestrowCustomizeTab;
class MultilineTextComponent;
class SpeechBubble;

/**
    The bubble on the other side of the simulated watch, shown with the edit-stats dialog: it
    invites the user to press the watch's buttons, which roll the preview through the loop.
    The customize tab owns it and places it while it is shown. Message thread.
*/
class TryItDialog : public juce::Component
{
public:
    /** The text's width, and the narrowest it may wrap in where room is short. */
    static constexpr int textWidth = 83, narrowestTextWidth = 60;

    TryItDialog (KestrowCustomizeTab& tab, int wrapWidth);
    ~TryItDialog() override;

    SpeechBubble& getBubble() noexcept { return *m_bubble; }

private:
    std::unique_ptr<SpeechBubble> m_bubble;
    std::unique_ptr<MultilineTextComponent> m_text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TryItDialog)
};
} // namespace Linkora

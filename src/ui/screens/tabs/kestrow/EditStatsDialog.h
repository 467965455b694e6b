#pragma once

#include "ui/toolkit/SpeechBubble.h"

namespace Linkora
{
class KestrowCustomizeTab;
class VornCheckBoxButton;
class VornSmallButton;

/**
    The speech bubble beside the simulated watch that chooses the watch's workout stat loop:
    whether the loop advances by itself, and which stats it holds (one box per stat the watch
    offers). The last ticked stat cannot be unticked: the click is refused with a beep. Each
    change goes to the attached device at once. Message thread.
*/
class EditStatsDialog : public SpeechBubble, private juce::Button::Listener
{
public:
    static constexpr int pointerLength = 21;
    static constexpr int pointerWidth = 26;
    static constexpr int contentX = pointerLength + margin + borderWidth + 19;
    static constexpr int contentY = borderWidth + 16 + margin;

    EditStatsDialog (KestrowCustomizeTab& tab, int pointerHeight);
    ~EditStatsDialog() override;

    VornCheckBoxButton& getAutoLoopBox() noexcept { return *m_autoLoop; }
    /** The stat boxes in the order shown; each box's tag is its stat code. */
    const juce::Array<VornCheckBoxButton*>& getStatBoxes() const noexcept { return m_statBoxes; }
    juce::Button& getCloseButton() noexcept;

    void buttonClicked (juce::Button* button) override;

private:
    VornCheckBoxButton* addStatCheckBox (const juce::String& text, int x, int y, const juce::String& key);
    void statClicked (VornCheckBoxButton& box);

    KestrowCustomizeTab& m_tab;
    juce::OwnedArray<juce::Component> m_children;
    VornCheckBoxButton* m_autoLoop = nullptr;
    juce::Array<VornCheckBoxButton*> m_statBoxes;
    VornSmallButton* m_close = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditStatsDialog)
};
} // namespace Linkora

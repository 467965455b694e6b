#pragma once

#include "ui/screens/tabs/DataSyncTab.h"

#include <memory>

namespace Linkora
{
class AutowrapLabel;
class ImageComponent;
class KinexEditor;
class VornRadioButton;
class VornSimplePushButton;
class WrappedText;

/**
    The daily-goal tab of both wristband generations: tomorrow's goal in activity points,
    staged on the band and sent to the web service by the controller when the user saves, and
    the band's goal celebration, written to the band at once. Message thread.
*/
class TorvaneGoalTab : public DataSyncTab
{
public:
    static constexpr unsigned int minimumGoal = 100, maximumGoal = 99999;

    explicit TorvaneGoalTab (const VornTheme* theme);
    ~TorvaneGoalTab() override;

    void deviceReady() override;
    void refresh() override { deviceReady(); }
    void enter() override { deviceReady(); }
    bool offerSituationReport (const SitRep& report) override;
    /** Stages the editor's goal and hands the future-goal flag to the controller; a goal
        outside 100 to 99999 is refused with its message and nothing is written. */
    void saveToDevice() override;
    void buttonClicked (juce::Button* button) override;

    /** True when the goal may be saved; shows the out-of-range message when not. */
    bool checkGoal (juce::int64 value);
    /** Shows what the band has committed, dropping a staged goal. */
    void reloadFromDevice();

    KinexEditor& getGoalEditor() { return *m_goalEditor; }
    VornSimplePushButton& getSaveButton() { return *m_saveButton; }
    WrappedText& getBadGoalMessage() { return *m_badGoalMessage; }
    VornRadioButton& getCelebrationOn() { return *m_celebrationOn; }
    VornRadioButton& getCelebrationOff() { return *m_celebrationOff; }

private:
    void load (bool committedOnly);
    void layoutControls();
    void placeBadGoalMessage();

    std::unique_ptr<AutowrapLabel> m_goalForLabel;
    std::unique_ptr<ImageComponent> m_loopImage;
    std::unique_ptr<KinexEditor> m_goalEditor;
    std::unique_ptr<WrappedText> m_badGoalMessage;
    juce::Label* m_celebrationLabel = nullptr;
    VornRadioButton* m_celebrationOn = nullptr;
    VornRadioButton* m_celebrationOff = nullptr;
    std::unique_ptr<VornSimplePushButton> m_saveButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneGoalTab)
};
} // namespace Linkora

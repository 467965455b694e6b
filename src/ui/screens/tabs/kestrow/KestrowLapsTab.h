#pragma once

#include "ui/screens/tabs/LinkoraTab.h"

namespace Linkora
{
class LapEditor;
class VornRadioButton;

/**
    The GPS watch's "laps" tab: how the watch marks laps during a run (off, manual, auto every
    given distance or time, or intervals of a run and a rest part). Each choice is written to
    the attached device at once; the three lap editors write their own value and units. When
    laps become automatic or intervals, the favourite stat joins the workout loop, since the
    lap display then takes the favourite's place on the watch. Message thread.
*/
class KestrowLapsTab : public LinkoraTab
{
public:
    /** "device.laps.mode" */
    enum Mode
    {
        off = 0,
        manual = 1,
        automatic = 2,
        intervals = 3
    };
    /** The auto lap in minutes stays below this. */
    static constexpr double maxAutoMinutes = 11.0;

    explicit KestrowLapsTab (const VornTheme* theme);
    ~KestrowLapsTab() override;

    void deviceReady() override;
    void enter() override;
    void buttonClicked (juce::Button* button) override;

    VornRadioButton& getRadio (Mode mode) const { return *m_radios[mode]; }
    LapEditor& getAutoEditor() noexcept { return *m_autoEditor; }
    LapEditor& getRunEditor() noexcept { return *m_runEditor; }
    LapEditor& getRestEditor() noexcept { return *m_restEditor; }

private:
    void radioSelected (juce::Button& radio);
    void updateEnabling();
    /** The mode the radios show; off when none is on. */
    Mode selectedMode() const;
    juce::Label* addTip (const char* key, VornRadioButton& radio, int y);
    juce::Label* addCaption (const char* key, int x, int y);

    VornRadioButton* m_radios[4] {};
    std::unique_ptr<LapEditor> m_autoEditor, m_runEditor, m_restEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrowLapsTab)
};
} // namespace Linkora

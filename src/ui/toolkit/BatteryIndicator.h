#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace Linkora
{
class Device;
class VornTheme;

/**
    The main window's battery picture: one of the theme's five charge images, chosen from the
    attached device's battery attributes and polled every pollMs while visible. Nothing is
    drawn until the first refresh has read a level. Message thread.
*/
class BatteryIndicator : public juce::Component, private juce::Timer
{
public:
    static constexpr int pollMs = 5000;
    static constexpr int levelCount = 5;

    /** Reads a level from 0 to 4, or none when there is no one device to show; may throw
        (the indicator then keeps what it shows). */
    using LevelSource = std::function<std::optional<unsigned int>()>;

    /** Reads its level from the source at each refresh; the widget knows no window, so its
        owner says where the device comes from (the window: the attached device's level). */
    BatteryIndicator (const VornTheme& theme, LevelSource source);
    ~BatteryIndicator() override;

    /** Takes the theme's charge images (at most five; the rest stay empty) and sizes the
        indicator to the largest of them. */
    void setTheme (const VornTheme& theme);
    void setImages (const std::vector<juce::Image>& images);

    /** Reads the level again; repaints only when it changed, or when a level came or went,
        and answers whether it did. */
    bool refresh();

    bool isValid() const { return m_valid; }
    unsigned int getLevel() const { return m_level; }
    /** The image drawn for the level shown; invalid when nothing is drawn. */
    juce::Image getShownImage() const;

    /** The level of a device; none without one (no device, or several), which draws nothing. */
    static std::optional<unsigned int> getBatteryLevel (const Device* device);
    /** The rule behind it. A device shows the level it reports: its current level when that
        is one (0 to 4), else its charge in percent as a level (0-19 % is 0 ... 80-100 % is 4).
        One that reports neither is full while not charging; a charging device, and the
        first-generation band, that report neither show empty. */
    static unsigned int levelFromReadings (bool firstGenerationBand, bool charging, std::optional<unsigned int> currentLevel,
                                           std::optional<unsigned int> currentPercent);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    std::array<juce::Image, levelCount> m_images;
    bool m_valid = false;
    unsigned int m_level = 0;
    LevelSource m_source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatteryIndicator)
};
} // namespace Linkora

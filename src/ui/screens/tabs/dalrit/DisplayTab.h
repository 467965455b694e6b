#pragma once

#include "ui/screens/tabs/LinkoraTab.h"

#include <array>
#include <memory>

namespace Linkora
{
class ImageComponent;
class VornCheckBoxButton;
class VornSmallButton;

/**
    The shoe-sensor wrist unit's display tab ("display"): which run metrics the unit cycles
    through during a run (distance, pace, chronograph, heart rate, calories, time of day),
    written to the unit at every change, beside a picture of the unit whose TOGGLE button
    previews the chosen metrics on its display: the metric's label for a second, then a
    sample value. At least one metric stays chosen. Message thread.
*/
class DisplayTab : public LinkoraTab, private juce::Timer
{
public:
    static constexpr const char* tabName = "display";
    static constexpr int metricCount = 6;
    static constexpr int heartRate = 3;
    static constexpr int timeOfDay = 5;
    /** How long TOGGLE shows a metric's label before its value. */
    static constexpr int labelMs = 1000;

    explicit DisplayTab (const VornTheme* theme);
    ~DisplayTab() override;

    /** Ticks the unit's chosen metrics, shows the heart-rate choice only with a heart-rate
        sensor linked, and starts the preview on a chosen metric. */
    void deviceReady() override;
    void enter() override;
    void buttonClicked (juce::Button* button) override;
    void visibilityChanged() override;

    /** Shows the next chosen (and shown) metric's label, then its value after labelMs. */
    void showNextMetric();
    /** The distance label in the unit's own unit (kilometres on a metric unit). */
    void updateUnitsImage();

    /** The loop text of a choice: the chosen metrics' numbers in order, joined by ",". */
    static juce::String loopText (const std::array<bool, metricCount>& chosen);
    /** The metrics a loop text chooses; unknown tokens are ignored. */
    static std::array<bool, metricCount> parseLoop (const juce::String& text);

    // For pictures and tests.
    int getCurrentMetric() const { return m_current; }
    VornCheckBoxButton& getCheckBox (int metric) const { return *m_boxes[(size_t) metric]; }
    juce::Button& getToggleButton() const;
    /** The image the preview shows now (null for none). */
    const juce::Image* getPreviewImage() const;
    const juce::Image& getLabelImage (int metric) const;
    const juce::Image& getValueImage (int metric) const;

private:
    /** The pictured unit's display: one image at its top left, or nothing. */
    class Display : public juce::Component
    {
    public:
        void show (const juce::Image* image);
        const juce::Image* getImage() const { return m_image; }
        void paint (juce::Graphics& g) override;

    private:
        const juce::Image* m_image = nullptr;
    };

    void timerCallback() override;
    /** Logs what the preview shows now: the current metric's "label" or "value". */
    void logPreview (const char* what) const;
    bool isShownAndTicked (int metric) const;
    void layoutBoxes();

    juce::Label* m_title = nullptr;
    std::array<VornCheckBoxButton*, metricCount> m_boxes {};
    juce::Image m_milesImage, m_kilometresImage;
    std::array<juce::Image, metricCount> m_labelImages, m_valueImages;   // the distance label is set by unit
    std::unique_ptr<ImageComponent> m_picture;
    std::unique_ptr<Display> m_display;
    std::unique_ptr<VornSmallButton> m_toggle;
    std::unique_ptr<ImageComponent> m_arrow;
    int m_current = -1;
    int m_boxesTop = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayTab)
};
} // namespace Linkora

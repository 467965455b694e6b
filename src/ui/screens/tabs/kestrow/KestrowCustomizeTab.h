#pragma once

#include "ui/screens/tabs/LinkoraTab.h"

#include <array>

namespace Linkora
{
class Device;
class EditStatsDialog;
class ImageComponent;
class KestrowDownButton;
class KestrowUpButton;
class RollerScroller;
class TryItDialog;
class VornArrowLabelButton;
class VornCheckBoxButton;
class VornLabelButton;

/**
    The GPS watch's "customize" tab: pace or speed, the favourite stat, sounds, run reminders
    and the inverted screen, beside a simulated watch whose screen shows the favourite stat
    and rolls through the workout stat loop when its up and down buttons are pressed. The
    edit-stats dialog chooses the stats of that loop. Every change goes to the attached
    device at once; there is no save button. Message thread.
*/
class KestrowCustomizeTab : public LinkoraTab, private juce::ComboBox::Listener
{
public:
    /** Stat codes. The watch stores pace-type stats only; speed is how pace is shown. */
    enum Stat
    {
        distance = 0, pace = 1, elapsedTime = 2, heartRate = 3, calories = 4, clock = 5,
        averagePace = 7, lapTime = 8, kinexPoints = 9, speed = 10, averageSpeed = 11
    };
    static constexpr int previewRows = 11;
    static constexpr int favouriteRows = 13;
    using PreviewFlags = std::array<bool, previewRows>;

    /** One row of the loop preview: the stat, its box in the edit-stats dialog, its faces. */
    struct PreviewRow
    {
        int code;
        const char* key;
        const char* labelStem;
        const char* milesStem;
        const char* kilometresStem;  // null: the miles face serves both
    };
    static const std::array<PreviewRow, previewRows>& previewTable();

    /** One row of the favourite choice; code -1 is the lap display of a laps mode. */
    struct FavouriteRow
    {
        int code;
        const char* key;
        const char* milesStem;
        const char* kilometresStem;
    };
    static const std::array<FavouriteRow, favouriteRows>& favouriteTable();

    explicit KestrowCustomizeTab (const VornTheme* theme);
    ~KestrowCustomizeTab() override;

    //==============================================================================
    /** The stat code the watch stores: speed as pace, average speed as average pace. */
    static int toPaceStat (int code);
    /** The stat code shown for a stored one, by the device's pace-or-speed choice. */
    static int toDisplayedStat (int code, Device* device);
    static bool isKinexEnabled();
    static bool hasHeartRateSensor();
    static bool isMetric();

    //==============================================================================
    void deviceReady() override;
    void enter() override;
    void exit() override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    /** Refills the favourite choice for the device's laps mode, pace or speed, firmware,
        sensors and Kinex, keeping the favourite selected where it is offered. */
    void fillFavouriteStats();
    /** Which preview rows the device's workout loop holds, as shown (pace or speed). */
    PreviewFlags getPreviewFlags() const;
    /** Rolls the preview to the next (or previous) row with its flag set; nothing when there
        is none other than the one shown. */
    void stepPreview (const PreviewFlags& rows, bool forward);
    /** Moves every child right so that they stand centred as a group. */
    void centreHorizontally();

    int getPreviewRow() const noexcept { return m_previewRow; }
    int getFavouriteRow() const noexcept { return m_favouriteRow; }
    EditStatsDialog* getEditStatsDialog() const noexcept { return m_editStats.get(); }
    TryItDialog& getTryItDialog() const noexcept { return *m_tryIt; }
    juce::ComboBox& getPaceSpeedCombo() noexcept { return *m_paceSpeed; }
    juce::ComboBox& getFavouriteCombo() noexcept { return *m_favourite; }
    juce::ComboBox& getSoundsCombo() noexcept { return *m_sounds; }
    VornCheckBoxButton& getRemindersBox() noexcept { return *m_reminders; }
    VornCheckBoxButton& getInvertedBox() noexcept { return *m_invertedBox; }
    juce::Button& getEditStatLoopButton() noexcept;
    juce::Button& getUpButton() noexcept;
    juce::Button& getDownButton() noexcept;
    RollerScroller& getStatRoller() noexcept { return *m_statRoller; }
    const juce::Image& getStripImage (bool inverted, int row, bool metric) const;
    const juce::Image& getLabelImage (bool inverted, int row) const;

private:
    void comboBoxChanged (juce::ComboBox* combo) override;
    juce::ComboBox* addCombo (const char* name);
    juce::Label* addGreyLabel (const char* name, const char* key, int x, int y);
    const juce::Image& favouriteImage() const;
    const juce::Image& captionImage (int variant, int row) const;
    void showPreviewStill();

    std::unique_ptr<ImageComponent> m_watch, m_reversedBackground, m_arrow;
    std::unique_ptr<juce::ComboBox> m_paceSpeed, m_favourite, m_sounds;
    std::unique_ptr<VornArrowLabelButton> m_editStatLoop;
    std::unique_ptr<VornLabelButton> m_moreInfo;
    VornCheckBoxButton *m_reminders = nullptr, *m_invertedBox = nullptr;
    std::unique_ptr<KestrowUpButton> m_up;
    std::unique_ptr<KestrowDownButton> m_down;
    std::unique_ptr<RollerScroller> m_statRoller, m_captionRoller;
    std::unique_ptr<EditStatsDialog> m_editStats;
    /** Wraps the try-it bubble to the room beside the watch and places it in `body`. */
    void placeTryIt (juce::Component& body);

    std::unique_ptr<TryItDialog> m_tryIt;

    // Faces by [variant: 0 normal, 1 inverted][row].
    juce::Image m_labels[2][previewRows], m_stripsMiles[2][previewRows], m_stripsKm[2][previewRows];
    juce::Image m_favouriteMiles[2][favouriteRows], m_favouriteKm[2][favouriteRows];
    juce::Image m_statusIcons[2], m_avgPaceCaption[2], m_avgSpeedCaption[2];
    juce::Image m_iconCanvas;

    int m_previewRow = 0;
    int m_favouriteRow = 0;
    bool m_inverted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrowCustomizeTab)
};
} // namespace Linkora

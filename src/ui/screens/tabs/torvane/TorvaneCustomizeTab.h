#pragma once

#include "ui/screens/tabs/DataSyncTab.h"

#include <memory>

namespace Linkora
{
class VornCheckBoxButton;
class VornInfoButton;
class VornLabelButton;
class VornRadioButton;
class VornSimplePushButton;
class VornTextEditor;
class VornTout;

/**
    The first wristband's customize tab: the band's name (staged on the band and sent to the
    web service by the controller when the user saves), the extra statistics of the band's
    display loop and the wrist it is worn on (both written to the band at once). The second
    band's tab builds on it. Message thread.
*/
class TorvaneCustomizeTab : public DataSyncTab
{
public:
    /** The band-name editor takes at most this many characters. */
    static constexpr int maxBandNameLength = 40;
    /** Stat codes of the display loop: every loop starts with 0 and 1. */
    static constexpr int caloriesStat = 3, stepsStat = 5;

    explicit TorvaneCustomizeTab (const VornTheme* theme);
    ~TorvaneCustomizeTab() override;

    void deviceReady() override;
    void refresh() override { deviceReady(); }
    void enter() override;
    bool offerSituationReport (const SitRep& report) override;
    void saveToDevice() override;
    void buttonClicked (juce::Button* button) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** Stages the editor's name on the band and hands the band-name flag to the controller;
        a name that is the band's already is not sent again, and one the band cannot take
        (empty, or with control characters) is refused with its message under the editor. */
    void saveBandName (VornTextEditor& editor);

    /** Places the right-hand group under the left-hand one (the second band's layout). */
    virtual void layoutRightHandStacked();
    /** Shows what the band has committed, dropping a staged name. */
    virtual void reloadFromDevice();
    virtual void layoutControls();
    virtual bool isLoopCheckBox (juce::Button* button) const;
    /** The display loop the check boxes choose, such as "0,1,3,5". */
    virtual juce::String getLoopText() const;

    /** The stat codes of a display-loop text ("0,1,5,3"); parts that are not numbers are left out. */
    static juce::Array<int> parseLoop (const juce::String& loop);

    /** The font of the tab's section labels, fitted to the text and to `maxWidth` (the
        columns start 179 pixels apart; a longer translation must not run into the next). */
    static juce::Font makeLabelFont (const juce::String& text, int maxWidth = columnLabelWidth);
    /** Gives a column heading two lines when one would shrink it far below its size. */
    static void wrapColumnLabel (juce::Label& label);
    static constexpr int columnLabelWidth = 150;

    VornTextEditor& getBandNameEditor() { return *m_bandNameEditor; }
    juce::Label& getBadNameLabel() { return *m_badNameLabel; }
    VornSimplePushButton& getSaveButton() { return *m_saveButton; }
    VornCheckBoxButton& getCaloriesBox() { return *m_caloriesBox; }
    VornCheckBoxButton& getStepsBox() { return *m_stepsBox; }
    VornRadioButton& getLeftRadio() { return *m_leftRadio; }
    VornRadioButton& getRightRadio() { return *m_rightRadio; }
    juce::Button& getRightImage() { return *m_rightImage; }
    VornLabelButton& getRightLabel() { return *m_rightLabel; }
    VornTout* getStatLoopTip() { return m_statLoopTip.get(); }
    VornInfoButton& getStatLoopInfo() { return *m_statLoopInfo; }

protected:
    static constexpr juce::uint32 labelColour = 0xff333333;

    /** Loads the controls: the staged name while a band-name change is pending unless
        `committedOnly`; the editor's font and limits are set only on a full load. */
    void load (bool committedOnly);
    /** Shows the tooltip of an info button; false when the button is not this tab's. */
    virtual bool showTipFor (juce::Component* info);
    virtual bool hideTipFor (juce::Component* info);
    /** A tooltip bubble in the tab's theme, hidden; null without a theme. */
    std::unique_ptr<VornTout> makeTip (const char* key);
    /** Places a label's vertical centre at y. */
    static void placeCentred (juce::Component& c, int x, int centreY);

    juce::Label* m_bandNameLabel = nullptr;
    juce::Label* m_bandNameLabel2 = nullptr;
    std::unique_ptr<VornTextEditor> m_bandNameEditor;
    /** Under the editor while the tab refuses the name it holds. */
    juce::Label* m_badNameLabel = nullptr;
    std::unique_ptr<VornSimplePushButton> m_saveButton;
    juce::Label* m_statLoopLabel = nullptr;
    std::unique_ptr<VornInfoButton> m_statLoopInfo;
    std::unique_ptr<VornTout> m_statLoopTip;
    VornCheckBoxButton* m_caloriesBox = nullptr;
    VornCheckBoxButton* m_stepsBox = nullptr;
    juce::Label* m_orientationLabel = nullptr;
    std::unique_ptr<VornInfoButton> m_orientationInfo;
    std::unique_ptr<VornTout> m_orientationTip;
    std::unique_ptr<VornLabelButton> m_leftLabel, m_rightLabel;
    VornRadioButton* m_leftRadio = nullptr;
    VornRadioButton* m_rightRadio = nullptr;
    std::unique_ptr<juce::ImageButton> m_leftImage, m_rightImage;

private:
    void placeNameMessage();
    void layoutHandGroup (VornRadioButton& radio, juce::Button& image, juce::Component& label, int x, int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneCustomizeTab)
};
} // namespace Linkora

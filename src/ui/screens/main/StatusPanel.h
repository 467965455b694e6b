#pragma once

#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/VornProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace Linkora
{
/** Told when the user clicks the status panel's button. Message thread. */
class StatusPanelListener
{
public:
    virtual ~StatusPanelListener() = default;
    virtual void statusButtonClicked() = 0;
    /** A passing text (setPassingText) has been shown its time and nothing replaced it: the
        listener puts back what the window's state shows. */
    virtual void passingTextEnded() = 0;
};

/**
    The main window's status strip: one line of text, optionally with a small button beside
    it, a progress bar under it, or two texts that take turns. Each setter picks one mode and
    sets the visibility of every child, so a call replaces whatever the last one showed. Texts
    arrive translated; the panel looks nothing up. Message thread only.
*/
class StatusPanel : public juce::Component, private juce::Button::Listener, private juce::Timer
{
public:
    /** What the panel shows. */
    enum Mode
    {
        textMode = 0,                 // one text
        textWithButtonMode = 1,       // a text and the button, side by side
        progressMode = 2,             // a text over the progress bar
        alternatingProgressMode = 3,  // the bar, with two texts taking turns above it
        alternatingButtonMode = 4,    // text and button taking turns with a second text
        emptyMode = 5                 // nothing set yet
    };

    /** Turn lengths of the alternations. */
    static constexpr int laterTurnMs = 2000;
    static constexpr int buttonTurnMs = 7000;
    static constexpr int alternateTurnMs = 3000;

    explicit StatusPanel (StatusPanelListener& listener);
    ~StatusPanel() override;

    void setText (const juce::String& text);
    /** setText for news that holds only for a moment ("saved", "sent"): after `shownMs` the
        listener is told, unless a setter replaced the text before. */
    void setPassingText (const juce::String& text, int shownMs);
    void setTextWithButton (const juce::String& text, const juce::String& buttonText);
    void setProgressText (const juce::String& text, float progress);
    void setAlternatingProgressText (const juce::String& firstText, const juce::String& secondText, int firstIntervalMs,
                                     float progress);
    void setAlternatingTextWithButton (const juce::String& alternateText, const juce::String& text,
                                       const juce::String& buttonText, bool alternateFirst);

    int getMode() const { return m_mode; }

    /** A wait the user started and sees through: `text` over the progress bar, from empty.
        What the panel showed before is kept; endWait() brings it back, unless a setter has
        replaced the wait meanwhile (the program then has something newer to say). */
    void showWait (const juce::String& text);
    /** How far the wait has come, 0.0 to 1.0; nothing once the wait is replaced. */
    void setWaitProgress (float fraction);
    void endWait();
    bool isShowingWait() const { return m_waiting; }

    /** Hands a new target to the progress bar (it eases up and falls at once). */
    void setProgress (float target) { m_progressBar.setProgress (target); }
    VornProgressBar& getProgressBar() { return m_progressBar; }

    /** One turn of an alternation, as the panel's timer takes it (tests take turns themselves). */
    void takeTurn();
    /** The length of the turn now running (or the time a passing text is given); 0 when
        nothing alternates or passes. */
    int getTurnMs() const { return isTimerRunning() ? getTimerInterval() : 0; }

    juce::Label& getTextLabel() { return m_textLabel; }
    juce::Label& getProgressLabel() { return m_progressLabel; }
    juce::Label& getAlternatingLabel() { return m_alternatingLabel; }
    juce::Button& getButton() { return m_button; }

    /** The shared 14-pixel text font shrunk until `text` fits `width` (not below 12 pixels
        and -0.04 kerning; kerning back to 0 when even that is too wide). */
    static juce::Font fittedFont (const juce::String& text, int width);

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    void fitFont (juce::Label& label);
    void placeTextAndButton (const juce::String& buttonText);
    void showOnly (std::initializer_list<juce::Component*> shown);
    /** Notes how to show again what a setter shows now; a setter's call ends a wait. */
    void remember (std::function<void()> showAgain);

    juce::Component m_container;
    juce::Label m_textLabel { "text-label" }, m_progressLabel { "progress-label" }, m_alternatingLabel { "alternating-text-label" };
    VornStatusButton m_button { {} };
    VornProgressBar m_progressBar;
    StatusPanelListener& m_listener;
    int m_mode = emptyMode;
    std::function<void()> m_showAgain;                      // the last setter's call
    std::function<void()> m_shownBeforeWait;                // brought back when the wait ends
    float m_progressBeforeWait = 0.0f;
    bool m_waiting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusPanel)
};
} // namespace Linkora

#pragma once

#include "VornDropShadower.h"
#include "core/ResultCodes.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

namespace Linkora
{
/** A component that can be run modally and answers a result. */
class Modal : public juce::Component
{
public:
    /** Has the presses on the box logged (InputLog). */
    Modal();
    /** Lets go of the box's windows held off the screen. */
    ~Modal() override;

    /** Shows the component, waits until it is answered and returns the answer. Message thread. */
    virtual int runModal() = 0;

    /** What the box has to tell the user once it has closed, in a box of its own (empty:
        nothing; so here). */
    virtual juce::String getClosingNotice() const { return {}; }

    /** Lets through the presses that a ReachableUnderBoxes component takes while a box runs;
        everything else outside the box stays blocked. */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    /** Brought forward by the toolkit (a menu closed over it, a press outside it): the open
        boxes are stacked again once the toolkit is done, this one over those it runs on. */
    void broughtToFront() override;

    /** The windows of the box's own that go with it (its shadow), stacked right under it. */
    virtual std::vector<juce::Component*> getCompanionWindows() const { return {}; }

    /** Iconified by the window manager: the whole window is minimised instead, and the box
        waits off the screen for its answer (the toolkit would end a box it sees iconified). */
    void minimisationStateChanged (bool isNowMinimised) override;
};

/**
    The base of every alert box, prompt and popup: a rounded, shadowed window of its own with
    up to three dialog buttons and an optional HELP button along its bottom edge.

    runModal answers ModalResult::rightmostButton for the right button, otherButton for the
    middle one, reportButton for the left one, and deviceListChanged when the box watches the
    device list and the list stops holding exactly one device, so that no prompt outlives the
    device it speaks about. HELP calls helpButtonClicked and leaves the box open.

    Message thread only. The device list's change messages reach the box on the message
    thread, inside its modal loop.
*/
class ModalBox : public Modal, public juce::Button::Listener, public juce::ChangeListener
{
public:
    /** Texts that are empty give no button. `owner` may be null (the box is then not moved);
        with `watchDevices` the box listens to the device list. */
    ModalBox (const juce::String& leftText, const juce::String& middleText, const juce::String& rightText,
              juce::Component* owner, bool watchDevices);
    ~ModalBox() override;

    /** Layout numbers. */
    static constexpr int defaultWidth = 429;
    static constexpr int defaultHeight = 100;
    static constexpr int bottomMargin = 37;
    static constexpr int sideMargin = 30;
    /** The least gap between the left-hand and the right-hand buttons. */
    static constexpr int leastButtonGap = 30;
    static constexpr float cornerRadius = 10.0f;
    /** The colour of the box's rim. */
    static inline const juce::Colour edgeColour { 233, 233, 233 };

    /** Each creates its button once; a later call keeps the existing button. */
    void setLeftButton (const juce::String& text);
    void setMiddleButton (const juce::String& text);
    void setRightButton (const juce::String& text);
    void setHelpButton (const juce::String& text, const juce::String& helpParameter);

    juce::Button* getLeftButton() const { return m_left.get(); }
    juce::Button* getMiddleButton() const { return m_middle.get(); }
    juce::Button* getRightButton() const { return m_right.get(); }
    juce::Button* getHelpButton() const { return m_help.get(); }
    const juce::String& getHelpParameter() const { return m_helpParameter; }

    /** Centres the box over its owner, shows it and runs its modal loop until a button or
        the device watch ends it; hides it again and answers the result. */
    int runModal() override;

    /** HELP was clicked: by default logs it; a box with a page of its own opens it. */
    virtual void helpButtonClicked();

    /** Draws the box's own content over its background. */
    virtual void paintContent (juce::Graphics& g) = 0;

    /** One monitor, for the centring rule: its whole area and its work area. */
    struct Monitor
    {
        juce::Rectangle<int> area, workArea;
    };

    /** Where a box of `size` goes over `owner`: centred on it (halves rounded toward zero)
        when the whole box then lies in the work area of the monitor holding its top-left
        corner, else centred on the main monitor's work area (the first of `monitors`). */
    static juce::Point<int> placeOver (juce::Rectangle<int> owner, juce::Point<int> size,
                                       const std::vector<Monitor>& monitors);

    /** The height of the first existing of the right, middle and left buttons (0 with none). */
    int getButtonHeight() const;

    /** The gap under the buttons: bottomMargin unless the box sets its own (a box with more
        content above its buttons sits them lower). Lays the buttons out again. */
    void setButtonBottomMargin (int margin);
    int getButtonBottomMargin() const { return m_buttonBottomMargin; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    std::vector<juce::Component*> getCompanionWindows() const override;

protected:
    /** The keys that answer a box as its buttons do: Return clicks the rightmost button
        (unless `returnAnswers` is false), Escape the one left of it, each only where the box
        has that button. True when the key answered. For a box's keyPressed. */
    bool answerKey (const juce::KeyPress& key, bool returnAnswers = true);

    /** Whether a device list holding `count` devices ends the box. The list no longer holding
        exactly one device does; a box waiting for a device to come back says otherwise. */
    virtual bool isEndedByDeviceCount (int count) const { return count != 1; }

private:
    void makeButton (std::unique_ptr<juce::Button>& slot, const juce::String& text);
    /** Paints the corners outside the box's rounded outline, for a box that cannot leave
        them transparent. */
    void paintCornersBehind (juce::Graphics& g) const;
    static std::vector<Monitor> getMonitors();

    juce::Component* m_owner = nullptr;
    std::unique_ptr<juce::Button> m_right, m_middle, m_help, m_left;
    juce::String m_helpParameter;
    bool m_watchingDevices = false;
    int m_buttonBottomMargin = bottomMargin;
    std::unique_ptr<VornDropShadower> m_shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalBox)
};
} // namespace Linkora

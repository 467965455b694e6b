#pragma once

#include "UniqueListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace Linkora
{
class Spinner;

/** Told when a spinner's up or down button is clicked. Message thread. */
class SpinnerListener
{
public:
    virtual ~SpinnerListener() = default;
    virtual void spinnerUp (Spinner& spinner) = 0;
    virtual void spinnerDown (Spinner& spinner) = 0;
};

/**
    A pair of stacked arrow image buttons, up above down; either may be left out (a pair
    without a first image). Clicks go to the listeners in the order they were added.
    Message thread only.
*/
class Spinner : public juce::Component, private juce::Button::Listener
{
public:
    /** Each pair is the normal image and the pressed one (the normal one again when the
        second is missing). */
    using ImagePair = std::pair<juce::Image, juce::Image>;

    Spinner (const juce::String& name, const ImagePair& up, const ImagePair& down);
    ~Spinner() override;

    void addListener (SpinnerListener* listener) { m_listeners.add (listener); }
    void removeListener (SpinnerListener* listener) { m_listeners.remove (listener); }

    /** Tells the listeners of a step up (true) or down (false). */
    void notify (bool up);

    /** Moves one button (the down one when asked and both exist, else the one present) and
        fits the spinner around both. */
    void moveButton (bool downButton, int dx, int dy);

    juce::ImageButton* getUpButton() const { return m_up.get(); }
    juce::ImageButton* getDownButton() const { return m_down.get(); }

private:
    void buttonClicked (juce::Button* button) override;
    std::unique_ptr<juce::ImageButton> makeButton (const juce::String& name, const ImagePair& images);

    std::unique_ptr<juce::ImageButton> m_up, m_down;
    UniqueListeners<SpinnerListener> m_listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
};
} // namespace Linkora

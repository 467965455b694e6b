#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Linkora
{
/**
    A watch-screen sized window that shows a change of screen the way the watch does: the new
    image rolls in vertically (up or down), stays for pauseMs, then a third image slides in
    from the right. One full image passes in passMs. The owner sizes the window, supplies the
    images (not owned) and an optional listener, and calls startRoll. Message thread.
*/
class RollerScroller : public juce::Component, private juce::Timer
{
public:
    enum Phase
    {
        rolling = 0,
        pausing = 1,
        sliding = 2,
        idle = 3
    };

    static constexpr int passMs = 250;
    static constexpr int pauseMs = 1000;
    static constexpr int tickMs = 30;

    /** Told when the roll and when the slide have ended. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rollEnded (RollerScroller&) = 0;
        virtual void slideEnded (RollerScroller&) = 0;
    };

    /** A millisecond counter; the real one unless a test gives its own. */
    using Clock = std::function<juce::uint32()>;

    explicit RollerScroller (Clock clock = {});
    ~RollerScroller() override;

    void setListener (Listener* listener) { m_listener = listener; }
    /** The image that slides in after the pause. */
    void setSlideInImage (const juce::Image* image) { m_slideIn = image; }

    /** Rolls from the image shown last to `incoming`; `up` moves the images up (the new one
        comes in from below). */
    void startRoll (const juce::Image* incoming, bool up);
    /** Stops any roll and shows `image` still (null: nothing). */
    void showStill (const juce::Image* image);

    Phase getPhase() const { return m_phase; }
    int getOffset() const { return m_offset; }
    const juce::Image* getShownImage() const { return m_shown; }

    /** One animation step, as the timer takes it (tests take steps themselves). */
    void tick();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { tick(); }
    /** Pixels of `size` passed since the phase started. */
    int passed (int size) const;

    Clock m_clock;
    Phase m_phase = idle;
    juce::uint32 m_phaseStart = 0;
    bool m_up = true;
    int m_offset = 0;
    const juce::Image* m_shown = nullptr;
    const juce::Image* m_outgoing = nullptr;
    const juce::Image* m_incoming = nullptr;
    const juce::Image* m_slideIn = nullptr;
    Listener* m_listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RollerScroller)
};
} // namespace Linkora

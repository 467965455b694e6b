#pragma once

#include "Animator.h"

namespace Linkora
{
/**
    The LED of a puck: an animator that never plays itself and holds the inner animator that
    shows the frames, sized with it. Message thread.
*/
class ZylSensorLED : public Animator
{
public:
    ZylSensorLED();
    ~ZylSensorLED() override;

    /** A different animation replaces the running one; the same one restarts from its first
        frame; null stops the light where it is. */
    void setLedAnimation (const LedAnimation* animation);
    /** Stops the light and forgets its animation (the puck went). */
    void clear();

    Animator& getInner() noexcept { return m_inner; }
    const Animator& getInner() const noexcept { return m_inner; }

    void resized() override;

private:
    Animator m_inner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylSensorLED)
};
} // namespace Linkora

/*
 * Puts one animator inside another: animations go to the inner one, which fills the outer one and
 * is stopped when the LED is destroyed.
 */
#include "ZylSensorLED.h"

namespace Linkora
{
ZylSensorLED::ZylSensorLED()
{
    addAndMakeVisible (m_inner);
}

ZylSensorLED::~ZylSensorLED()
{
    m_inner.stop();
}

void ZylSensorLED::setLedAnimation (const LedAnimation* animation)
{
    m_inner.setAnimationAndPlay (animation);
}

void ZylSensorLED::clear()
{
    if (m_inner.getAnimation() != nullptr)
        m_inner.setAnimation (nullptr);
}

void ZylSensorLED::resized()
{
    m_inner.setSize (getWidth(), getHeight());
}
} // namespace Linkora

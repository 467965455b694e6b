/*
 * Starts a write of the imprint state and follows it without blocking: begin writes and takes the
 * first look, and each later step looks once more until the write is committed or given up.
 */
#include "ImprintStateCommit.h"

#include "core/Log.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneImprintingScreen";

ImprintStateCommit::Outcome ImprintStateCommit::begin (Device& device, unsigned int state)
{
    m_state = state;
    m_waiting = false;
    if (! device.setAttributeFromUInteger (Keys::imprintState, state))
    {
        LK_LOG (LogWarning, "imprint state %u refused by the device\n", state);
        return Outcome::gaveUp;
    }
    m_waiting = true;
    m_start = juce::Time::getMillisecondCounter();
    return step (device);
}

ImprintStateCommit::Outcome ImprintStateCommit::step (Device& device)
{
    if (! m_waiting)
        return Outcome::idle;
    // Checked before the bound, so a write found committed at a late look still counts.
    if (device.isImprintStateCommitted() && ! device.isPluginBusy())
    {
        m_waiting = false;
        return Outcome::committed;
    }
    // The unsigned subtraction stays right when the millisecond counter wraps to 0.
    if (device.isDetached() || juce::Time::getMillisecondCounter() - m_start >= limitMs)
    {
        LK_LOG (LogError, "imprint state %u not committed within %d ms\n", m_state, (int) limitMs);
        m_waiting = false;
        return Outcome::gaveUp;
    }
    return Outcome::waiting;
}
} // namespace Linkora

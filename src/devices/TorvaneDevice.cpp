/*
 * Turns a wristband device's keyed attributes into typed reads and writes. fromDevice picks the
 * adapter from the device's class name, and the adapter keeps no copy of a value: a getter asks
 * the device anew and supplies a default for an absent attribute, while a setter passes on the
 * device's own success flag. Two paths do more than one access. The imprint state is written and
 * then polled until the device thread has committed it, and the host clock is checked for a
 * plausible year before setClock hands it to the device.
 */
#include "TorvaneDevice.h"
#include "OstrelDevice.h"
#include "AttributeKeys.h"
#include "core/Log.h"
#include "core/TimeHelpers.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneDevice";

// The adapter's methods use m_device without a null test, so a device is required here; jassert
// checks that in debug builds only. fromDevice turns null away before it gets this far.
TorvaneDevice::TorvaneDevice (Device* device) : m_device (device)
{
    jassert (device != nullptr);
}

// Compares the class name without regard to case. "Torvane SE" and "Sarkel" share OstrelDevice,
// whose overrides then answer through the base pointer; any other name gives null, so callers must
// test the result.
std::unique_ptr<TorvaneDevice> TorvaneDevice::fromDevice (Device* device)
{
    if (device == nullptr)
        return nullptr;
    const juce::String name (device->getClassName());
    if (name.equalsIgnoreCase ("torvane"))
    {
        LK_LOG (LogDebug, "fromDevice: torvane device\n");
        return std::make_unique<TorvaneDevice> (device);
    }
    if (name.equalsIgnoreCase ("Torvane SE"))
    {
        LK_LOG (LogDebug, "fromDevice: torvane SE device\n");
        return std::make_unique<OstrelDevice> (device);
    }
    if (name.equalsIgnoreCase ("Sarkel"))
    {
        LK_LOG (LogDebug, "fromDevice: sarkel device\n");
        return std::make_unique<OstrelDevice> (device);
    }
    return nullptr;
}

bool TorvaneDevice::isTorvane() const { return juce::String (m_device->getClassName()).equalsIgnoreCase ("Torvane"); }
bool TorvaneDevice::isAccelPresent() const { return m_device->getAttributeAsBoolean (Keys::accelPresent, false); }
unsigned int TorvaneDevice::getImprintState() const { return m_device->getAttributeAsUInteger (Keys::imprintState, 0); }
// An absent state reads as 0 and so counts as incomplete; 99 is still incomplete, 100 is not.
bool TorvaneDevice::isImprintIncomplete() const { return getImprintState() < 100; }

// Blocks the calling thread, polling every 50 ms. False does not take the write back: the
// attribute keeps the new state even when the commit was not seen in time.
bool TorvaneDevice::setImprintStateAndWait (unsigned int state, int timeoutMs)
{
    if (! m_device->setAttributeFromUInteger (Keys::imprintState, state))
        return false;
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        // Tested before detachment and timeout, so a commit that is already there counts even with
        // a timeout of 0. Both conditions must hold in the same pass.
        if (m_device->isImprintStateCommitted() && ! m_device->isPluginBusy())
            return true;
        if (m_device->isDetached())
        {
            LK_LOG (LogWarning, "setImprintStateAndWait: device detached before the imprint state was committed\n");
            return false;
        }
        // The unsigned difference stays right when the millisecond counter wraps: a start at
        // 0xfffffff0 and a reading of 0x10 give 32 ms.
        if ((int) (juce::Time::getMillisecondCounter() - start) >= timeoutMs)
        {
            LK_LOG (LogError, "setImprintStateAndWait: imprint state %u not committed within %d ms\n", state, timeoutMs);
            return false;
        }
        juce::Thread::sleep (50);
    }
}

// Three separate reads, so a change between them can mix old and new parts. Absent parts become 0,
// unlike in getDeviceLocalTime, which falls back to the host's time.
DeviceClock TorvaneDevice::getClock() const
{
    DeviceClock clock;
    clock.seconds = m_device->getAttributeAsUInteger (Keys::clockTime, 0);
    clock.gmtOffset = m_device->getAttributeAsSInteger (Keys::clockGmtOffset, 0);
    clock.dstOffset = m_device->getAttributeAsSInteger (Keys::clockDstOffset, 0);
    return clock;
}

// Hands the time to the device first, then records it in the attributes. The && chain stops at the
// first refused write, and parts written before it stay written.
bool TorvaneDevice::setClock (const DeviceClock& clock)
{
    m_device->setTime (clock.seconds, clock.gmtOffset, clock.dstOffset);
    return m_device->setAttributeFromUInteger (Keys::clockTime, clock.seconds)
           && m_device->setAttributeFromSInteger (Keys::clockGmtOffset, clock.gmtOffset)
           && m_device->setAttributeFromSInteger (Keys::clockDstOffset, clock.dstOffset);
}

// The offset counts seconds west of UTC, hence the subtraction: one hour east (-3600) with
// daylight saving (3600) gives seconds + 7200. The sum is made in 64 bits, so it cannot wrap at
// the unsigned 32-bit limit.
juce::int64 TorvaneDevice::getDeviceLocalTime() const
{
    const juce::int64 seconds = m_device->getAttributeAsUInteger (Keys::clockTime, (unsigned int) std::time (nullptr));
    return seconds + m_device->getAttributeAsSInteger (Keys::clockDstOffset, 0)
           - m_device->getAttributeAsSInteger (Keys::clockGmtOffset, 0);
}

// Fills `clock` from the host before the year is checked, so the caller's struct is overwritten
// even when the answer is false and the device is left alone.
bool TorvaneDevice::setLocalTime (DeviceClock& clock)
{
    const std::time_t now = std::time (nullptr);
    const auto local = localTime (now);
    clock.seconds = (juce::uint32) now;
    clock.gmtOffset = getTimezoneOffset();
    // tm_isdst is negative when the state is unknown; that, like a failed conversion, counts as no
    // daylight saving.
    clock.dstOffset = local && local->tm_isdst > 0 ? 3600 : 0;

    const auto utc = gmTime (now);
    // tm_year counts from 1900. A failed conversion gives year 0, which the test below turns away
    // as too far in the past.
    const int year = utc ? utc->tm_year + 1900 : 0;
    if (year < 2000)
    {
        LK_LOG (LogInfo, "Not setting setLocalTime. Too far in the past: seconds=%u, seconds_west=%d, dst_offset=%d", clock.seconds,
                clock.gmtOffset, clock.dstOffset);
        return false;
    }
    if (year > 2062)
    {
        LK_LOG (LogInfo, "Not setting setLocalTime. Too far in the future: seconds=%u, seconds_west=%d, dst_offset=%d",
                clock.seconds, clock.gmtOffset, clock.dstOffset);
        return false;
    }
    LK_LOG (LogInfo, "setLocalTime: seconds=%u, seconds_west=%d, dst_offset=%d", clock.seconds, clock.gmtOffset, clock.dstOffset);
    return setClock (clock);
}

unsigned int TorvaneDevice::getKinex() const { return m_device->getAttributeAsUInteger (Keys::kinex, 0); }
juce::String TorvaneDevice::getDin() const { return m_device->getAttributeAsString (Keys::din, ""); }
juce::String TorvaneDevice::getUdi() const { return m_device->getAttributeAsString (Keys::udi, ""); }
juce::String TorvaneDevice::getAccessToken() const { return m_device->getAttributeAsString (Keys::accessToken, ""); }
juce::String TorvaneDevice::getRefreshToken() const { return m_device->getAttributeAsString (Keys::refreshToken, ""); }
juce::String TorvaneDevice::getFirstName() const { return m_device->getAttributeAsString (Keys::firstName, ""); }

bool TorvaneDevice::setDateOfBirth (const juce::Time& time)
{
    // Stored as text with zero-padded month and day, such as "1990/04/07"; the day is taken in the
    // host's time zone.
    return m_device->setAttributeFromString (Keys::dateOfBirth, time.formatted ("%Y/%m/%d"));
}

bool TorvaneDevice::setCurrentDailyGoal (unsigned int goal)
{
    LK_LOG (LogDebug, "setCurrentDailyGoal: %u", goal);
    return m_device->setAttributeFromUInteger (Keys::currentGoal, goal);
}

bool TorvaneDevice::setFutureDailyGoal (unsigned int goal) { return m_device->setAttributeFromUInteger (Keys::futureGoal, goal); }
// The staged goals have keys of their own, so setting one here writes neither the current nor the
// future goal.
unsigned int TorvaneDevice::getStagedGoal() const { return m_device->getAttributeAsUInteger (Keys::stagedGoal, 0); }
bool TorvaneDevice::setStagedGoal (unsigned int goal) { return m_device->setAttributeFromUInteger (Keys::stagedGoal, goal); }
unsigned int TorvaneDevice::getStagedFutureGoal() const { return m_device->getAttributeAsUInteger (Keys::stagedFutureGoal, 0); }
bool TorvaneDevice::setStagedFutureGoal (unsigned int goal) { return m_device->setAttributeFromUInteger (Keys::stagedFutureGoal, goal); }

juce::String TorvaneDevice::getStagedBandName() const
{
    const juce::String name = m_device->getAttributeAsString (Keys::stagedBandName, "");
    LK_LOG (LogDebug, "getStagedBandName: %s", name.toRawUTF8());
    return name;
}

bool TorvaneDevice::setStagedBandName (const juce::String& name)
{
    LK_LOG (LogDebug, "setStagedBandName: %s", name.toRawUTF8());
    return m_device->setAttributeFromString (Keys::stagedBandName, name);
}

juce::String TorvaneDevice::getBandName() const
{
    const juce::String name = m_device->getAttributeAsString (Keys::bandName, "");
    LK_LOG (LogDebug, "getBandName: %s", name.toRawUTF8());
    return name;
}

bool TorvaneDevice::setBandName (const juce::String& name)
{
    LK_LOG (LogDebug, "setBandName: %s", name.toRawUTF8());
    return m_device->setAttributeFromString (Keys::bandName, name);
}

bool TorvaneDevice::isInBootBlock() const { return m_device->getAttributeAsBoolean (Keys::inBootBlock, false); }
bool TorvaneDevice::set24HourMode (bool on) { return m_device->setAttributeFromBoolean (Keys::clock24HourMode, on); }

unsigned int TorvaneDevice::getBatteryLevel() const
{
    // The sentinel is also the largest unsigned value, so without the test for it an absent
    // percentage would pass as 50 or more and report a full battery.
    constexpr unsigned int absent = 0xffffffffu;
    const unsigned int percent = m_device->getAttributeAsUInteger (Keys::batteryCurrentPercent, absent);
    if (percent != absent && percent >= 50)
        return 4;
    // Reached for a percentage below 50 or an absent one: 30 % with level 2 answers 2, and a level
    // above 4 is not believed and answers 0.
    const unsigned int level = m_device->getAttributeAsUInteger (Keys::batteryCurrentLevel, absent);
    if (level != absent && level <= 4)
        return level;
    return 0;
}

unsigned int TorvaneDevice::getGoalCelebration() const
{
    // Bits 2 and 3 are moved down and masked: a stored 9 (binary 1001) gives 2.
    return (m_device->getAttributeAsUInteger (Keys::displayGoal, 0) >> 2) & 3u;
}

bool TorvaneDevice::setGoalCelebration (unsigned int value)
{
    const unsigned int current = m_device->getAttributeAsUInteger (Keys::displayGoal, 0);
    // Clears bits 2 and 3, then puts the value there: 0x13 with value 2 becomes 0x1b. The last
    // mask keeps a value above 3 from spilling into the neighbouring bits, so 5 is stored as 1.
    return m_device->setAttributeFromUInteger (Keys::displayGoal, (current & ~0xcu) | ((value << 2) & 0xcu));
}

juce::String TorvaneDevice::makeDefaultBandName (const juce::String& owner, const juce::String& product)
{
    // The joining "'s " adds three characters, so 37 for owner and product keeps the name within
    // 40. "Anna" and "Torvane" make "Anna's Torvane". The "My " form is not measured.
    if (owner.isEmpty() || owner.length() + product.length() > 37)
        return "My " + product;
    return owner + "'s " + product;
}

} // namespace Linkora

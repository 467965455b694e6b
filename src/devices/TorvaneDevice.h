#pragma once

#include "Device.h"

namespace Linkora
{
/** The device clock as the wristbands keep it. */
struct DeviceClock
{
    juce::uint32 seconds = 0;
    int gmtOffset = 0;   // seconds west of UTC of local standard time
    int dstOffset = 0;   // 3600 while daylight-saving time is in force
};

/**
    Typed access to the wristband models' attributes. Holds a reference to the device for
    its lifetime. Reads of absent attributes give the operation's default.
*/
class TorvaneDevice
{
public:
    explicit TorvaneDevice (Device* device);
    virtual ~TorvaneDevice() = default;

    /** An adapter for a wristband device ("Torvane", "Torvane SE", "Sarkel"); null for any other. */
    static std::unique_ptr<TorvaneDevice> fromDevice (Device* device);

    Device& getDevice() const { return *m_device; }

    bool isTorvane() const;
    bool isAccelPresent() const;
    unsigned int getImprintState() const;
    bool isImprintIncomplete() const;

    /** Writes the imprint state and waits until the device has committed it. Gives up (false)
        when the device goes away or after `timeoutMs`; a device thread that never commits
        must not hang the caller. */
    bool setImprintStateAndWait (unsigned int state, int timeoutMs = defaultCommitTimeoutMs);
    static constexpr int defaultCommitTimeoutMs = 15000;

    DeviceClock getClock() const;
    bool setClock (const DeviceClock& clock);
    /** The device's local time in seconds. */
    juce::int64 getDeviceLocalTime() const;
    /** Sets the device clock from the host, unless the host's year is before 2000 or after 2062. */
    bool setLocalTime (DeviceClock& clock);

    unsigned int getKinex() const;
    juce::String getDin() const;
    juce::String getUdi() const;
    juce::String getAccessToken() const;
    juce::String getRefreshToken() const;
    juce::String getFirstName() const;
    bool setDateOfBirth (const juce::Time& time);
    bool setCurrentDailyGoal (unsigned int goal);
    bool setFutureDailyGoal (unsigned int goal);
    unsigned int getStagedGoal() const;
    bool setStagedGoal (unsigned int goal);
    unsigned int getStagedFutureGoal() const;
    bool setStagedFutureGoal (unsigned int goal);
    juce::String getStagedBandName() const;
    bool setStagedBandName (const juce::String& name);
    juce::String getBandName() const;
    bool setBandName (const juce::String& name);
    bool isInBootBlock() const;
    bool set24HourMode (bool on);
    /** 4 at 50 % or more; else the level (0 to 4) when known; else 0. */
    unsigned int getBatteryLevel() const;

    /** The band's goal celebration: 0 off, 1 or 2 on. The first band keeps it in bits 2 and 3
        of "device.display.goal" (the other bits stay as they are); the second keeps a switch
        of its own. Both generations answer the same values, so a screen needs no kind test. */
    virtual unsigned int getGoalCelebration() const;
    virtual bool setGoalCelebration (unsigned int value);

    /** The display-loop items a band gets when it is set up: none for the first generation. */
    virtual juce::Array<int> getDefaultDisplayLoop() const { return {}; }

    /** "<owner>'s <product>", or "My <product>" when there is no owner or it would be too long. */
    static juce::String makeDefaultBandName (const juce::String& owner, const juce::String& product);

protected:
    VornObjectPtr<Device> m_device;
};

} // namespace Linkora

#pragma once

// A first-generation band whose routines the test scripts: each routine notes its name in
// `steps` when it ends, may wait a number of passes first, and fails or succeeds as told.
// Its identity, boot-block flag and desktop-data flag are the plug-in object's attributes.

#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "models/BasicDeviceModel.h"

#include <functional>
#include <string>
#include <vector>

namespace Linkora::Test
{
class TestBand : public BasicDeviceModel
{
public:
    explicit TestBand (VornDevice_I* device) : BasicDeviceModel (device, "Torvane", "device_name_torvane_png") {}

    int firmwareUpdateProtoThread (bool& abandoned, bool recovery) override
    {
        if (! step (recovery ? "forced firmware" : "firmware"))
            return routineWaiting;
        abandoned = firmwareAbandoned;
        if (afterFirmware)
            afterFirmware();
        return routineDone;
    }
    int rebuildDesktopDataProtoThread() override { return step ("desktop data") ? routineDone : routineWaiting; }
    bool isDesktopDataCurrent() override { return desktopDataCurrent; }
    int syncProfileProtoThread (bool& webFailure) override { return webStep ("profile", webFailure); }
    int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&) override
    {
        const int result = webStep ("upload", webFailure);
        if (result == routineDone)
            dataUploaded = ! webFailure;
        return result;
    }
    int accessTokenProtoThread (bool& webFailure) override { return webStep ("access token", webFailure); }
    int eraseWorkoutsProtoThread (bool& webFailure) override { return webStep ("erase", webFailure); }
    int getPinProtoThread (int, bool& success, juce::String& pin) override
    {
        if (! step ("pin"))
            return routineWaiting;
        pin = "K7QZ";
        success = true;
        return routineDone;
    }
    void startWebChecks() override { steps.push_back ("web checks"); }
    void configureTimeouts (const Options& options) override
    {
        // Noted apart from the steps: where in the pass it came, and what it was given.
        timeoutsConfiguredAfter = steps;
        resetTimeout = options.getIntOption ("tvse-reset-timeout");
        ++timeoutConfigurations;
    }
    bool hasBackgroundHardwareFault() override { return backgroundFault; }
    int getHardwareFault() override { return hardwareFault; }
    bool isFaultBlockingUpload() override { return faultBlocksUpload; }

    /** What the routines did, in order. */
    std::vector<std::string> steps;
    /** The step that waits `passes` passes before it ends, or until the device goes, as the
        models' routines do (none: every step ends at once). */
    std::string slowStep;
    int passes = 0;
    /** The web step that reports a web failure, and the step that throws (and what). */
    std::string failingStep, throwingStep;
    std::function<void()> thrower;

    bool firmwareAbandoned = false, desktopDataCurrent = true;
    std::function<void()> afterFirmware;
    bool backgroundFault = false, faultBlocksUpload = false;
    int hardwareFault = 0;
    /** The steps done when the band was given its time-outs, the reset time-out it got, and how often. */
    std::vector<std::string> timeoutsConfiguredAfter;
    int resetTimeout = -1, timeoutConfigurations = 0;

private:
    /** False while the step still waits; notes it when it ends, throws when told to. */
    bool step (const std::string& name)
    {
        if (name == slowStep && m_waited++ < passes && ! isDetached())
            return false;
        m_waited = 0;
        if (name == throwingStep && thrower)
            thrower();
        steps.push_back (name);
        return true;
    }

    int webStep (const std::string& name, bool& webFailure)
    {
        if (! step (name))
            return routineWaiting;
        webFailure = name == failingStep;
        return routineDone;
    }

    int m_waited = 0;
};
} // namespace Linkora::Test

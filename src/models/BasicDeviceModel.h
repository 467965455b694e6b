#pragma once

#include "FirmwareUpdateRoutine.h"
#include "devices/Device.h"

namespace Linkora
{
/**
    The answers of a device model whose own routines are not in place: every routine ends
    at once, queries answer "nothing to do", and the model has no firmware to offer. The
    model classes derive from it and replace what they implement.
*/
class BasicDeviceModel : public Device
{
public:
    BasicDeviceModel (VornDevice_I* pluginDevice, const char* className, const char* nameImage);

    const char* getClassName() const override { return m_className; }

    juce::String getFirmwareVersion (const juce::String& imageType, int index) override;
    int compareFirmwareVersions (const juce::String& a, const juce::String& b) override;
    juce::String getDeviceNameImage() const override { return m_nameImage; }
    bool isClockSetAutomatically() override { return m_clockSetAutomatically; }
    void setClockSetAutomatically (bool automatic) override { m_clockSetAutomatically = automatic; }
    int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&) override;
    int syncProfileProtoThread (bool& webFailure) override;
    int accessTokenProtoThread (bool& webFailure) override;
    int restoreDefaults (bool& success) override;
    int firmwareUpdateProtoThread (bool& abandoned, bool) override;
    /** False while the last firmware check asked for a required update. */
    bool isFirmwareRoutineFinished() override;
    int checkWebForChangesProtoThread (const juce::String&, bool& changed) override;
    int rebuildDesktopDataProtoThread() override { return 0; }
    int escapeHatchProtoThread (bool& restored, bool& followUp) override;
    int getPinProtoThread (int, bool& success, juce::String&) override;
    unsigned int getImprintState() override { return 100; }
    void scheduleWebCheck() override {}
    void startWebChecks() override {}
    void stopWebChecks() override {}
    bool isWebCheckDue() override { return false; }
    void configureNextWebCheck() override {}

    /** The model's firmware-update routine (tests drive it directly). */
    FirmwareUpdateRoutine& getFirmwareUpdater() noexcept { return m_firmwareUpdater; }

private:
    FirmwareUpdateRoutine m_firmwareUpdater;
    int m_firmwareState = 0;
    int m_restoreState = 0;
    const char* m_className;
    const char* m_nameImage;
    bool m_clockSetAutomatically = true;
};
} // namespace Linkora

#pragma once

#include "DeviceWithoutWebChecks.h"
#include "FirmwareUpdateRoutine.h"
#include "devices/SportDevice.h"

namespace Linkora
{
/**
    The answers of a device model whose own routines are not in place: every routine ends
    at once, queries answer "nothing to do", and the model has no firmware to offer. The
    model classes derive from it and replace what they implement.

    It sits over either device base: BasicDeviceModel for the models without web checks of
    their own, BasicSportDeviceModel for the sport models, whose web checks come from
    SportDevice. Both flavours are built once, in BasicDeviceModel.cpp.
*/
template <class DeviceBase>
class ModelDefaults : public DeviceBase
{
public:
    ModelDefaults (VornDevice_I* pluginDevice, const char* className, const char* nameImage);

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
    int firmwareUpdateProtoThread (bool& abandoned, bool recovery) override;
    /** False while the last firmware check asked for a required update. */
    bool isFirmwareRoutineFinished() override;
    int escapeHatchProtoThread (bool& restored, bool& followUp) override;
    unsigned int getImprintState() override { return 100; }
    /** The restore warning every model shares, naming the device; the charger has its own. */
    juce::String getEscapeHatchDescription() const override;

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

extern template class ModelDefaults<DeviceWithoutWebChecks>;
extern template class ModelDefaults<SportDevice>;

/** The defaults over the device base without web checks (wristbands, charger). */
using BasicDeviceModel = ModelDefaults<DeviceWithoutWebChecks>;
/** The defaults over the sport-device base (shoe-sensor band, GPS watch). */
using BasicSportDeviceModel = ModelDefaults<SportDevice>;
} // namespace Linkora

/*
 * Plays a charger with two bays for the tests: makeCharger() fills in what identifies the device,
 * setBays() writes the state of the bays, and FakeChargerAttachment announces the device to the
 * device manager and takes it away again. The model classes are registered before a device is
 * attached, and the message loop runs after each event so that its effects have arrived when the
 * call returns.
 */
#include "ChargerTestSupport.h"

#include "devices/AttributeKeys.h"
#include "models/Zyl.h"

namespace Linkora::Test
{
void setBays (FakePluginDevice& charger, Bay bay0, Bay bay1)
{
    // Ready flags start at bit 0 and docked flags at bit 8. A ready puck in bay 0 and a merely
    // docked one in bay 1 give 0x1 + 0x100 + 0x200 = 0x301.
    unsigned int status = 0;
    int index = 0;
    for (const auto& bay : { bay0, bay1 })
    {
        if (bay.ready)
            status |= 1u << index;
        if (bay.docked)
            status |= 0x100u << index;
        charger.setAttributeFromUInteger (Zyl::puckKey (index, "battery").toRawUTF8(), bay.battery, VornAccess_All);
        ++index;
    }
    // Written last, so that whoever reacts to the status finds both battery levels already set.
    charger.setAttributeFromUInteger (Keys::sensorStatus, status, VornAccess_All);
}

FakeChargerAttachment::FakeChargerAttachment()
{
    DeviceManager::registerDeviceClass ("zylbase", [] (VornDevice_I* d) -> Device* { return new Zyl (d); });
    DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) -> Device* {
        return new BasicDeviceModel (d, "torvane", "device_name_torvane_png");
    });
    manager = DeviceManager::getInstance();
}

FakeChargerAttachment::~FakeChargerAttachment()
{
    // The devices must go while the manager still exists, since detaching reports through it.
    while (! attached.empty())
        detachLast();
    pumpMessages();
    DeviceManager::deleteInstance();
}

VornObjectPtr<FakePluginDevice> FakeChargerAttachment::makeCharger()
{
    auto charger = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("zylbase"));
    charger->setAttributeFromText ("device.family.name", "zyl", VornAccess_All);
    charger->setAttributeFromText ("device.serialNumber", "ZB-TEST-1", VornAccess_All);
    charger->setAttributeFromText (Zyl::puckKey (0, "version").toRawUTF8(), "S3.04", VornAccess_All);
    charger->setAttributeFromText (Zyl::puckKey (0, "serialNumber").toRawUTF8(), "ZP-BAY-0", VornAccess_All);
    charger->setAttributeFromText (Zyl::puckKey (1, "version").toRawUTF8(), "S3.05", VornAccess_All);
    charger->setAttributeFromText (Zyl::puckKey (1, "serialNumber").toRawUTF8(), "ZP-BAY-1", VornAccess_All);
    setBays (*charger, emptyBay(), emptyBay());
    return charger;
}

void FakeChargerAttachment::attach (const VornObjectPtr<FakePluginDevice>& device)
{
    device->retain();  // passes to the device list with the event
    manager->getServices().deviceEventNotify (device.get(), VornDeviceEvent_Attached, nullptr);
    attached.push_back (device);
    pumpMessages();
}

void FakeChargerAttachment::detachLast()
{
    // A copy of the pointer, not a reference: pop_back() destroys the list's own one.
    auto device = attached.back();
    attached.pop_back();
    device->retain();  // the receiver releases the plug-in's reference
    manager->getServices().deviceEventNotify (device.get(), VornDeviceEvent_Removed, nullptr);
    pumpMessages();
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace Linkora::Test

// The configuration queries' view of a real device object over a scripted plug-in device.

#include "../devices/FakePluginDevice.h"
#include "TestSupport.h"
#include "devices/DeviceConfigQueries.h"
#include "models/BasicDeviceModel.h"

namespace Linkora::Test
{
namespace
{
// Lets a test choose the device and the name while the last constructor argument of the base stays
// fixed.
class NamedModel : public BasicDeviceModel
{
public:
    NamedModel (VornDevice_I* d, const char* name) : BasicDeviceModel (d, name, "device_name_torvane_png") {}
};

// A device model on top of a scripted plug-in device. The test keeps its own pointer to the fake,
// so it can set attributes behind the model and read back what the model wrote. Members are
// destroyed in reverse order, so the model goes before this pointer to the fake.
struct ModelOnFake
{
    explicit ModelOnFake (const char* className)
    {
        fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice (className));
        // The pointer above adopts the first reference and the model is handed a raw pointer, so a
        // second reference is needed for the two owners.
        fake->retain();  // the device's reference
        device = VornObjectPtr<Device>::adopt (new NamedModel (fake.get(), className));
    }

    VornObjectPtr<FakePluginDevice> fake;
    VornObjectPtr<Device> device;
};
} // namespace

TEST (DeviceConfigQueries, ReadsTheFactsAndWritesTypedAttributes)
{
    ModelOnFake charger ("zylbase");
    // The two halves of this value come back separately below: 0x0301 has 3 in its high byte,
    // expected as `present`, and 1 in its low byte, expected as `ready`.
    charger.fake->setAttributeFromUInteger ("device.sensor-status", 0x0301, VornAccess_All);
    charger.fake->setAttributeFromText ("device.firmware.version", "Z1.12", VornAccess_All);
    charger.fake->setAttributeFromSInteger ("device.count", 1, VornAccess_All);
    charger.fake->setAttributeFromUInteger ("device.gps.patch.crc", 77, VornAccess_All);

    DeviceConfigQueries view (charger.device.get());
    EXPECT_EQ (view.getKindName(), "com.vorn.torvane.zylbase");
    // Index -1 asks for the version of the device itself, which here comes from the firmware
    // attribute set above.
    EXPECT_EQ (view.getFirmwareVersion ("main", -1), "Z1.12");
    EXPECT_EQ (view.getGpsPatchCrc(), 77u);
    // This attribute and the wizard one were not set, so these two lines pin the results for
    // missing values: 0 and false.
    EXPECT_EQ (view.getGpsPatchStatus(), 0u);
    EXPECT_FALSE (view.hasSeenFirstUseWizard());
    unsigned int present = 0, ready = 0;
    ASSERT_TRUE (view.getSensorFields (present, ready));
    EXPECT_EQ (present, 3u);
    EXPECT_EQ (ready, 1u);

    EXPECT_EQ (view.getAttributeType ("device.count"), ConfigDevice::AttributeType::signedInteger);
    EXPECT_EQ (view.getAttributeType ("device.firmware.version"), ConfigDevice::AttributeType::text);
    EXPECT_EQ (view.getAttributeType ("device.none"), ConfigDevice::AttributeType::other);
    // Written through the view but read back from the fake, which shows that the value reaches the
    // plug-in device with its sign.
    view.setSignedAttribute ("device.count", -5);
    int count = 0;
    EXPECT_EQ (charger.fake->getAttributeAsSInteger ("device.count", &count), VornResult_Success);
    EXPECT_EQ (count, -5);

    ModelOnFake band ("torvane");
    EXPECT_FALSE (DeviceConfigQueries (band.device.get()).getSensorFields (present, ready));
}
} // namespace Linkora::Test

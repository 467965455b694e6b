// What each model tells the escape hatch's restore prompt: the bands, the watch and the
// shoe-sensor unit warn that the restore cannot be undone, naming the device; the charger
// says what a restore does to its pucks. A model with no text would never get RESTORE enabled.

#include "SimulatedDeviceTest.h"
#include "core/Language.h"

namespace Linkora::Test
{
class EscapeHatchTextTest : public SimulatedDeviceTest
{
};

TEST_F (EscapeHatchTextTest, EveryModelDescribesTheRestoreAndNamesTheDevice)
{
    downloadConfiguration();
    const auto warning = translate ("AlertBox::factory-reset-cannot-be-undone device: %s");
    const struct
    {
        const char* scenario;
        juce::String expected;
    } cases[] = {
        { "torvane-healthy", warning.replace ("%s", "Torvane") },
        { "torvanese-healthy", warning.replace ("%s", "Torvane SE") },
        { "kestrow-runs", warning.replace ("%s", "Kestrow") },
        { "dalrit-sync", warning.replace ("%s", "Dalrit") },
        { "zylbase-two-pucks", translate ("EscapeHatch::zyl-description") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scenario);
        // The sport models are not of the bands' base class: the device is read as a device.
        plugIn (c.scenario, {});
        const auto model = DeviceManager::getInstance()->getCurrentDevice();
        ASSERT_NE (model, nullptr);
        EXPECT_EQ (model->getEscapeHatchDescription(), c.expected);
        EXPECT_FALSE (c.expected.contains ("%s"));
        ASSERT_TRUE (unplugAndWaitUntilDetached (pluggedIn[pluggedIn.size() - 1], *model));
        pluggedIn.removeString (pluggedIn[pluggedIn.size() - 1]);
    }
}
} // namespace Linkora::Test

#include "DeviceFamilies.h"

#include "devices/Device.h"
#include "devices/OstrelDevice.h"
#include "ui/screens/imprinting/OstrelImprintingScreen.h"
#include "ui/screens/imprinting/TorvaneImprintingScreen.h"
#include "ui/screens/Help.h"
#include "ui/screens/tabs/DeviceBodies.h"
#include "ui/screens/tabs/dalrit/DalritTabs.h"
#include "ui/screens/tabs/kestrow/KestrowTabs.h"
#include "ui/screens/tabs/ostrel/OstrelTabs.h"
#include "ui/screens/tabs/torvane/TorvaneTabs.h"
#include "ui/toolkit/ThemeRegistry.h"

namespace Linkora
{
namespace
{
template <typename Body>
std::unique_ptr<BodyComponent> makeBody (const VornTheme* theme, const std::vector<TabEntry>& tabs)
{
    return std::make_unique<Body> (theme, tabs);
}

std::vector<TabEntry> firstBandTabs (bool) { return TorvaneTabs::tabs(); }
std::vector<TabEntry> secondBandTabs (bool) { return OstrelTabs::tabs(); }
std::vector<TabEntry> watchTabs (bool) { return KestrowTabs::tabs(); }
std::vector<TabEntry> noTabs (bool) { return {}; }

std::unique_ptr<ImprintingScreen> firstBandSetUp (Device& band, std::unique_ptr<ImprintingOwner> owner)
{
    TorvaneDevice adapter (&band);
    return std::make_unique<TorvaneImprintingScreen> (std::move (owner), adapter);
}

std::unique_ptr<ImprintingScreen> secondBandSetUp (Device& band, std::unique_ptr<ImprintingOwner> owner)
{
    OstrelDevice adapter (&band);
    return std::make_unique<OstrelImprintingScreen> (std::move (owner), adapter);
}

constexpr DeviceFamily::StatusTexts workoutTexts { "MainWindow::uploading-workouts", "MainWindow::workouts-successfully-uploaded",
                                                   "MainWindow::no-new-workouts" };
constexpr DeviceFamily::StatusTexts bandDataTexts { "MainWindow::uploading-torvane-data", "MainWindow::torvane-data-successfully-uploaded",
                                                    "MainWindow::no-new-torvane-data" };

constexpr const char* originalLook = "original";
constexpr const char* wristbandLook = "torvane";
constexpr const char* chargerLook = "zyl";
constexpr const char* bandVideos = "/vornnet/support#video/video/p/3169,3180";

const std::vector<DeviceFamily>& rows()
{
    // Kind, product, wristband, charger, sensors to calibrate, look, tabs, body, set-up screen,
    // support pages, sync status.
    static const std::vector<DeviceFamily> table {
        // The shoe-sensor wrist unit: the only family with sensors to calibrate, and the only
        // one whose calibration link has a page of its own.
        { "Dalrit", "dalrit", false, false, true, originalLook, DalritTabs::tabs, makeBody<DalritBody>, nullptr,
          { "/vornnet/support#answers/list/p/3169,3178", "/vornnet/support#answers/detail/article/dalrit-calibrate" }, workoutTexts },
        // The GPS sport watch.
        { "Kestrow", "kestrow", false, false, false, originalLook, watchTabs, makeBody<KestrowBody>, nullptr,
          { "/vornnet/support#answers/list/p/3169,3179", nullptr }, workoutTexts },
        // The first-generation band.
        { "Torvane", "torvane", true, false, false, wristbandLook, firstBandTabs, makeBody<TorvaneBody>, firstBandSetUp,
          { bandVideos, nullptr }, bandDataTexts },
        // The second-generation band: the first band's look, page and words, its own tabs and set-up.
        { "Torvane SE", "torvanese", true, false, false, wristbandLook, secondBandTabs, makeBody<OstrelBody>, secondBandSetUp,
          { bandVideos, nullptr }, bandDataTexts },
        // The second band's minimal sibling shares its body, tabs and set-up, but its sync
        // status speaks of workouts and it has no support page.
        { "Sarkel", "sarkel", true, false, false, wristbandLook, secondBandTabs, makeBody<OstrelBody>, secondBandSetUp,
          { nullptr, nullptr }, workoutTexts },
        // The sensor-puck charger: its body with the bays comes from the window's services
        // (the theme's plain background without one); no page of its own, the general one.
        { "Zylbase", "zylbase", false, true, false, chargerLook, noTabs, nullptr, nullptr,
          { Help::generalPagePath, nullptr }, workoutTexts },
    };
    return table;
}

// A kind the table does not know is served as the shoe-sensor unit is, but with no sensors to
// count; it has no device type, so no support page.
const DeviceFamily otherKinds { nullptr, nullptr, false, false, false, originalLook, DalritTabs::tabs, makeBody<DalritBody>, nullptr,
                                { nullptr, nullptr }, workoutTexts };
} // namespace

const std::vector<DeviceFamily>& DeviceFamilies::knownKinds() { return rows(); }

const DeviceFamily* DeviceFamilies::findKind (const juce::String& kindName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (const auto& family : rows())
        if (kindName.equalsIgnoreCase (family.kindName))
            return &family;
    return nullptr;
}

const DeviceFamily& DeviceFamilies::ofKind (const juce::String& kindName)
{
    const auto* known = findKind (kindName);
    return known != nullptr ? *known : otherKinds;
}

const DeviceFamily* DeviceFamilies::findProduct (const juce::String& productName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (const auto& family : rows())
        if (productName.equalsIgnoreCase (family.productName))
            return &family;
    return nullptr;
}

VornTheme* DeviceFamilies::themeFor (const juce::String& kindName)
{
    return findTheme (kindName.isEmpty() ? waitingThemeName : ofKind (kindName).themeName);
}

std::unique_ptr<BodyComponent> DeviceFamilies::makeBody (const DeviceFamily& family, const VornTheme* theme, Device* device)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (family.makeBody == nullptr)
        return nullptr;
    return family.makeBody (theme, family.tabs (device != nullptr && hasWorkoutLoop (*device)));
}

std::unique_ptr<ImprintingScreen> DeviceFamilies::makeSetUpScreen (Device* device, std::unique_ptr<ImprintingOwner> owner)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (device == nullptr || owner == nullptr)
        return nullptr;
    const auto* family = findKind (device->getClassName());
    if (family == nullptr || family->makeSetUpScreen == nullptr)
        return nullptr;
    return family->makeSetUpScreen (*device, std::move (owner));
}
} // namespace Linkora

#include "Help.h"

#include "core/Log.h"
#include "core/UserInterface.h"
#include "devices/DeviceConfigQueries.h"
#include "ui/screens/DeviceFamilies.h"
#include "web/WebServices.h"

#include <juce_events/juce_events.h>

namespace Linkora
{
static constexpr const char* kLogSource = "Help";

namespace
{
/** Scheme, host and port of the catalogue's base address ("https://host:port"); empty
    without a usable one. */
juce::String siteOrigin()
{
    const auto base = HttpServers().getBaseUrl();
    const int hostStart = base.indexOf ("://");
    if (hostStart <= 0)
        return {};
    const int pathStart = base.indexOfAnyOf ("/?#", hostStart + 3);
    return pathStart < 0 ? base : base.substring (0, pathStart);
}

juce::String onSite (const char* path)
{
    const auto origin = siteOrigin();
    return origin.isEmpty() ? juce::String() : origin + path;
}
} // namespace

juce::String Help::generalPage()
{
    return onSite (generalPagePath);
}

juce::String Help::pageFor (const juce::String& deviceName, const juce::String& helpKey)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* family = DeviceFamilies::findProduct (deviceName);
    if (family == nullptr || family->help.page == nullptr)
        return {};
    if (family->help.calibrationPage != nullptr && helpKey.equalsIgnoreCase ("learnMoreAboutCalibration"))
        return onSite (family->help.calibrationPage);
    return onSite (family->help.page);
}

bool Help::launch (const juce::String& helpKey)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto deviceName = DeviceConfigQueries::getHelpParam();
    LK_LOG (LogDebug, "deviceName = %s\n", deviceName.toRawUTF8());
    const auto page = pageFor (deviceName, helpKey);
    LK_LOG (LogDebug, "launch: %s\n", page.toRawUTF8());
    // A device the table does not know has no page: the browser is not started for nothing.
    if (page.isNotEmpty())
        getUserInterface().launchInBrowser (page);
    return true;
}
} // namespace Linkora

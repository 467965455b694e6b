/*
 * Builds support page addresses from the service catalogue's base address and fixed paths, then
 * opens the one for the attached device. launch reads the device name, pageFor maps it to a path,
 * and onSite puts the site's origin in front. An empty string means no page at every step, and
 * launch then leaves the browser alone.
 */
#include "Help.h"

#include "core/Log.h"
#include "core/UserInterface.h"
#include "devices/DeviceConfigQueries.h"
#include "web/WebServices.h"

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
    // A missing "://" gives -1 and an empty scheme gives 0; neither is usable.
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
    return onSite ("/vornnet/support");
}

// Names match in any case. The key matters only for dalrit, where any other key, even an empty
// one, gets the list page.
juce::String Help::pageFor (const juce::String& deviceName, const juce::String& helpKey)
{
    if (deviceName.equalsIgnoreCase ("dalrit"))
        return helpKey.equalsIgnoreCase ("learnMoreAboutCalibration")
                   ? onSite ("/vornnet/support#answers/detail/article/dalrit-calibrate")
                   : onSite ("/vornnet/support#answers/list/p/3169,3178");
    if (deviceName.equalsIgnoreCase ("kestrow"))
        return onSite ("/vornnet/support#answers/list/p/3169,3179");
    if (deviceName.equalsIgnoreCase ("torvane") || deviceName.equalsIgnoreCase ("torvanese"))
        return onSite ("/vornnet/support#video/video/p/3169,3180");
    if (deviceName.equalsIgnoreCase ("zylbase"))
        return generalPage();
    return {};
}

bool Help::launch (const juce::String& helpKey)
{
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

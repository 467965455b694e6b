#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    The support pages of the service's web site, chosen by the kind of the attached device.
    The site's address is the service catalogue's (its "base-url" host); only the paths are
    the program's own. Message thread.
*/
namespace Help
{
/** The general support page's path on the site. */
inline constexpr const char* generalPagePath = "/vornnet/support";

/** The general support page, for no device in particular. */
juce::String generalPage();

/** The page the device-family table gives the device whose configuration help parameter is
    `deviceName`; `helpKey` (the tab or link asking, may be empty) chooses a family's
    calibration page. Empty for a device without a page. */
juce::String pageFor (const juce::String& deviceName, const juce::String& helpKey);

/** Opens the page for the attached device in the user's browser; true once asked. */
bool launch (const juce::String& helpKey = {});
} // namespace Help
} // namespace Linkora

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
/** The general support page, for no device in particular. */
juce::String generalPage();

/** The page for a device whose configuration help parameter is `deviceName`; `helpKey` (the
    tab or link asking, may be empty) chooses among the shoe-sensor unit's pages. Empty for a
    device the table does not know. */
juce::String pageFor (const juce::String& deviceName, const juce::String& helpKey);

/** Opens the page for the attached device in the user's browser; true once asked. */
bool launch (const juce::String& helpKey = {});
} // namespace Help
} // namespace Linkora

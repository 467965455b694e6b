#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** The autostart entry that registers the companion daemon for the user's session:
    "VornNet Linkora.desktop" in $XDG_CONFIG_HOME/autostart (~/.config when unset), else in
    /etc/xdg/autostart. Empty when neither exists. */
juce::File findDaemonAutostartEntry();

/** True when the autostart entry names the daemon (its Exec line is not empty) and is not
    hidden (Hidden=true). */
bool isDaemonRegisteredForAutostart();
} // namespace Linkora::Platform

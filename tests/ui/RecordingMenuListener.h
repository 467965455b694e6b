#pragma once

#include "ui/screens/tray/AppMenuListener.h"

#include <juce_core/juce_core.h>

namespace Linkora::Test
{
/** The window's part of the tray menu, recording which items reached it, in order. */
struct RecordingMenuListener : AppMenuListener
{
    void menuSettings() override { calls.add ("settings"); }
    void menuAbout() override { calls.add ("about"); }
    void menuRestore() override { calls.add ("restore"); }
    void menuReport() override { calls.add ("report"); }
    juce::StringArray calls;
};
} // namespace Linkora::Test

// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "SystemBell.h"
#include "ToolkitDisplay.h"

namespace Linkora::Platform
{
namespace
{
std::function<void()>& ringerInUse()
{
    static std::function<void()> ringer;
    return ringer;
}
} // namespace

void ringBell()
{
    if (auto& ringer = ringerInUse())
    {
        ringer();
        return;
    }
    // The connection JUCE opened for the windows; none is opened here just to beep.
    ::Display* display = toolkitDisplay();
    if (display == nullptr)
        return;
    ::XBell (display, 0);
    ::XFlush (display);
}

std::function<void()> setBellRinger (std::function<void()> ringer)
{
    auto previous = std::move (ringerInUse());
    ringerInUse() = std::move (ringer);
    return previous;
}
} // namespace Linkora::Platform

// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ScreenSelections.h"

#include <string>

namespace Linkora::Platform
{
bool isScreenSelectionOwned (const char* prefix)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const std::string selection = prefix + std::to_string (DefaultScreen (display));
    // Asking only for an existing atom: when no client ever named the selection, nobody owns it.
    const ::Atom atom = ::XInternAtom (display, selection.c_str(), True);
    return atom != None && ::XGetSelectionOwner (display, atom) != None;
}
} // namespace Linkora::Platform

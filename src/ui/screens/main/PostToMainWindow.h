#pragma once

#include "MainWindow.h"

#include <juce_events/juce_events.h>
#include <functional>

namespace Linkora
{
/** Off the message thread: posts `change` to be made there on the main window that exists
    when it runs, and answers true. The post never makes a window (getInstance would make one
    on the wrong thread, or again after shutdown): without one then, the change is dropped.
    On the message thread, or before the message manager exists: false, nothing posted, and
    the caller makes the change itself. The one way a change reaches the window from another
    thread (the firmware installer's). */
inline bool postedToMainWindow (std::function<void (MainWindow&)> change)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        return false;
    juce::MessageManager::callAsync ([change = std::move (change)] {
        if (auto* window = MainWindow::getInstanceWithoutCreating())
            change (*window);
    });
    return true;
}
} // namespace Linkora

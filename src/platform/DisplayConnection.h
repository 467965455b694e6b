#pragma once

#include <functional>

namespace Linkora::Platform
{
/**
    What the program does when its X display goes away (the X server ends, the session is
    closed). Xlib's own answer is exit() from inside whichever call noticed it, with every
    thread still running and nothing saved: static destructors then run under live threads
    and the process usually dies of a segmentation fault.

    watchDisplayConnection() takes the connection JUCE opened and makes a lost connection call
    `onLost` instead, on the thread that noticed the loss (normally the message thread), and
    lets that Xlib call return. From then on Xlib does nothing on the connection, so the
    program can run its normal shutdown. On the thread that opened the connection, right after
    openDisplayConnection() (the sooner, the shorter the time in which a loss still ends the
    program through exit()), or on the message thread; false when there is no X display to
    watch.
*/
bool watchDisplayConnection (std::function<void()> onLost);

/** Opens JUCE's connection to the X display, which the first window would otherwise open.
    That is mostly waiting for the display server's answers, so the start runs it on a thread
    of its own while it reads its settings. Any thread, before anything else uses the display;
    the message thread may use the connection once this has returned. */
void openDisplayConnection();

/** True once the watched connection was lost. Any thread. */
bool isDisplayConnectionLost();
} // namespace Linkora::Platform

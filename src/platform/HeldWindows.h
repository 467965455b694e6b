#pragma once

#include <functional>

namespace Linkora::Platform
{
/**
    Keeps some of the program's top-level windows off the screen while the toolkit goes on
    using them: the modal boxes of a window that the user put away. The toolkit maps a box's
    window again whenever it brings the open boxes forward (a box opening or ending over it),
    which would put a box alone on the desktop while its window is away; a held window is
    never mapped, nor activated, by the toolkit until it is shown again here. Message thread.
*/

/** Takes the window off the screen (withdrawn, as the window manager is told) and keeps the
    toolkit from mapping it. A window that the window manager had iconified is withdrawn too,
    and reads as withdrawn at once: the toolkit ends a box whose window reads as iconified. */
void holdOffScreen (void* nativeWindow);

/** Takes a held window off the screen again where the window manager has shown it all the same
    (for an ask to activate it that the toolkit sent before it was held). */
void withdrawAgainIfShown (void* nativeWindow);

/** Puts a held window back on the screen with the window-manager state it was made with
    (kept off the task bar, kept above), which a window manager drops when a window is
    withdrawn. Nothing for a window that is not held. */
void showHeldWindow (void* nativeWindow, bool skipsTaskbar, bool staysAbove);

/** Whether the window is held off the screen. */
bool isHeldOffScreen (void* nativeWindow);

/** Lets go of a window without showing it (it is about to be destroyed). */
void forgetHeldWindow (void* nativeWindow);

/** A window that the toolkit must not take out of the iconified state: it maps the open boxes
    whenever the window they block gains the focus, which is what a window manager does as it
    iconifies a box, and a map of an iconified window asks to show it again. Such a map is
    refused, and `setIconifiedMapHandler`'s handler hears of it from the message loop. Nor does
    the toolkit ever read the window as iconified (it would end the box): the handler hears of
    that read instead. */
void guardIconifiedWindow (void* nativeWindow);

/** The window is going; it is guarded no more. */
void unguardWindow (void* nativeWindow);

/** Whether the window manager has the window iconified now (read from the server). */
bool isIconifiedByWindowManagerNow (void* nativeWindow);

/** Who hears of a refused map, or a read, of an iconified guarded window (its native handle). */
void setIconifiedMapHandler (std::function<void (void*)> handler);
} // namespace Linkora::Platform

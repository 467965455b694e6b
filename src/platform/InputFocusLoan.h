#pragma once

#include <vector>

namespace Linkora::Platform
{
/** Whether the keyboard focus is with one of these windows now (or with a window of theirs
    that takes the keys for them), as the server says: the toolkit's own idea of it stays as it
    was when a window went off the screen without losing it. False without a display. */
bool holdsInputFocus (const std::vector<void*>& nativeWindows);

/**
    The keyboard focus lent to a window that the toolkit maps without a window manager (a
    popup menu). The toolkit closes such a menu at once unless one of the program's windows
    has the focus, and a press on a tray icon, or on a window that another program holds the
    focus over, gives it none: so the menu takes the focus itself while it is open. When the
    loan ends, a focus still with the menu (or fallen to the root once it closed) goes back to
    the window that had it, if that window is still shown.
    Nothing without a display, or while the window is not viewable. Message thread.
*/
class InputFocusLoan
{
public:
    explicit InputFocusLoan (void* nativeWindow);
    ~InputFocusLoan();

    /** Whether the window was given the focus. */
    bool isTaken() const { return m_taken; }

    InputFocusLoan (const InputFocusLoan&) = delete;
    InputFocusLoan& operator= (const InputFocusLoan&) = delete;

private:
    unsigned long m_window = 0, m_previous = 0;
    int m_previousRevert = 0;
    bool m_taken = false;
};
} // namespace Linkora::Platform

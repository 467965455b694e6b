#pragma once

namespace Linkora
{
/**
    The toolkit's desktop asks the display server where the pointer is ten times a second for
    as long as any component listens to the mouse everywhere, to tell such listeners of moves
    it would not hear of otherwise. Every text field is such a listener (it only wants the
    presses, which come without the polling), so a box with a text field kept the program
    awake ten times a second all day, also with the window away in the tray, where nothing of
    the program is on the screen to be pointed at. Message thread.
*/
class PointerPolling
{
public:
    /** Stops the polling until resume(). A component that starts listening everywhere
        meanwhile starts it again. */
    static void pause();

    /** Polls again where a component listens everywhere. */
    static void resume();

    /** Whether the desktop follows the pointer now. */
    static bool isPolling();

private:
    PointerPolling() = delete;
};
} // namespace Linkora

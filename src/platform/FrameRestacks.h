#pragma once

namespace Linkora::Platform
{
/**
    Keeps an open menu open when a window manager only restacks the frame around one of the
    program's windows.

    The toolkit closes its open menus whenever the frame around one of the windows the menu
    blocks is configured, taking that for the window's title bar being dragged, where the
    menu would be left behind. But a window manager also restacks a frame, without moving it,
    when the user clicks the window: a right click on the window's header while a box is up
    raised the window's frame under the box, and the menu that the click opened closed within
    a tenth of a second, on every window manager that raises on click.

    From this call on, a frame's configure notice that leaves its place and size as they were
    reaches the toolkit as an event of no window, which it passes over; a frame that moves or
    changes size still closes the menus. Message thread, once the toolkit's display connection
    is open; calling it again changes nothing.
*/
void keepMenusThroughFrameRestacks();
} // namespace Linkora::Platform

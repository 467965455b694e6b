#pragma once

namespace Linkora::Platform
{
/**
    Whether the desktop has a system tray that can hold a tray icon. On X11 a tray exists while
    some client owns the selection "_NET_SYSTEM_TRAY_S<screen>" of the default screen. Message
    thread; false when there is no X display.
*/
bool isSystemTrayPresent();
} // namespace Linkora::Platform

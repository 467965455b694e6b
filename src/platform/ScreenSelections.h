#pragma once

namespace Linkora::Platform
{
/**
    Whether a client owns the X selection that names a desktop service for the default
    screen: `prefix` followed by the screen's number ("_NET_SYSTEM_TRAY_S0" for a tray host,
    "_NET_WM_CM_S0" for a compositing manager). False without a display. Message thread.
*/
bool isScreenSelectionOwned (const char* prefix);
} // namespace Linkora::Platform

/*
 * Reduces the tray question to one selection-ownership lookup, made afresh each call.
 */
#include "SystemTray.h"
#include "ScreenSelections.h"

namespace Linkora::Platform
{
bool isSystemTrayPresent() { return isScreenSelectionOwned ("_NET_SYSTEM_TRAY_S"); }
} // namespace Linkora::Platform

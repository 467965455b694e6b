#pragma once

namespace Linkora
{
/** What the tray menu's items ask of the main window (Quit the menu does itself). */
class AppMenuListener
{
public:
    virtual ~AppMenuListener() = default;
    virtual void menuSettings() = 0;
    virtual void menuAbout() = 0;
    virtual void menuRestore() = 0;
    virtual void menuReport() = 0;
};
} // namespace Linkora

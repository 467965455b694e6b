#pragma once

#include "DbusMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sd_bus_slot;

namespace juce
{
class Image;
}

namespace Linkora::Platform
{
class MessageThreadBus;

/**
    The program's icon published on the session bus as a status-notifier item, the form in which
    many panels show icons (those that embed no tray windows at all): the item names itself to
    the bus's status-notifier watcher, which hands it to the hosts that show icons, and carries
    its menu as a DbusMenu. The item follows the watcher as it comes, goes and restarts, and
    whether a host is registered with it: only then is the icon shown. Everything is asked and
    answered without waiting on the bus. Message thread.
*/
class StatusNotifierItem
{
public:
    /** What the item tells its owner, on the message thread, from inside the bus's callbacks
        (the owner does any larger work later). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The icon came into a host's view (`true`), or no host shows it any more. */
        virtual void statusNotifierShownChanged (bool shown) = 0;
        /** A host's primary action on the icon (commonly its left click), or its secondary one. */
        virtual void statusNotifierActivated() = 0;
        /** A host asks the item to open its own menu (the icon's context menu). */
        virtual void statusNotifierMenuRequested() = 0;
    };

    /** One size of the icon: ARGB32, one byte each, alpha first, row by row. */
    struct Pixmap
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> argb;
    };

    /** What the item shows. */
    struct Look
    {
        std::string id;
        std::string title;
        std::vector<Pixmap> icons;
    };

    /** Connects to the session bus (or the bus at `busAddress` when not empty), publishes the
        item and its menu, and looks for the watcher. Without a bus the item is never shown. */
    StatusNotifierItem (Listener& listener, const std::string& busAddress, Look look, DbusMenu::ItemsSource items,
                        DbusMenu::ClickHandler clicked);
    ~StatusNotifierItem();

    /** Whether a watcher took the item and a host is registered with it. */
    bool isShown() const { return m_shown; }

    /** The menu's items may have changed: hosts that show it are told. */
    void menuItemsMayHaveChanged();

    /** A picture as one size of an icon (straight, not premultiplied, alpha). */
    static Pixmap pixmapOf (const juce::Image& picture);

    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";
    static constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";

private:
    friend struct StatusNotifierItemCalls;

    /** Asks the watcher to take the item (when one is on the bus). */
    void registerWithWatcher();
    /** Asks the watcher whether a host is registered with it. */
    void askForHost();
    void watcherGone();
    void update();

    Listener& m_listener;
    Look m_look;
    std::unique_ptr<MessageThreadBus> m_bus;
    std::unique_ptr<DbusMenu> m_menu;
    std::string m_name;
    std::vector<sd_bus_slot*> m_slots;
    sd_bus_slot* m_registerCall = nullptr;
    sd_bus_slot* m_hostCall = nullptr;
    bool m_nameSettled = false;
    bool m_registered = false;
    bool m_hostRegistered = false;
    bool m_shown = false;

    StatusNotifierItem (const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator= (const StatusNotifierItem&) = delete;
};
} // namespace Linkora::Platform

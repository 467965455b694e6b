#include "StatusNotifierItem.h"
#include "MessageThreadBus.h"

#include <juce_graphics/juce_graphics.h>
#include <systemd/sd-bus.h>

#include <unistd.h>

namespace Linkora::Platform
{
namespace
{
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* watcherPath = "/StatusNotifierWatcher";
constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherNameChanges = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                           "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                                           "arg0='org.kde.StatusNotifierWatcher'";
constexpr const char* watcherSignals = "type='signal',sender='org.kde.StatusNotifierWatcher',"
                                       "path='/StatusNotifierWatcher',interface='org.kde.StatusNotifierWatcher'";

/** The icon's sizes, a(iiay); an empty list for none. */
int appendPixmaps (sd_bus_message* m, const std::vector<StatusNotifierItem::Pixmap>* icons)
{
    int r = ::sd_bus_message_open_container (m, 'a', "(iiay)");
    if (icons != nullptr)
        for (const auto& icon : *icons)
        {
            if (r >= 0)
                r = ::sd_bus_message_open_container (m, 'r', "iiay");
            if (r >= 0)
                r = ::sd_bus_message_append (m, "ii", icon.width, icon.height);
            if (r >= 0)
                r = ::sd_bus_message_append_array (m, 'y', icon.argb.data(), icon.argb.size());
            if (r >= 0)
                r = ::sd_bus_message_close_container (m);
        }
    return r >= 0 ? ::sd_bus_message_close_container (m) : r;
}

/** Each item of the process has a name of its own on the bus. */
int nextItemNumber()
{
    static int number = 0;
    return ++number;
}
} // namespace

/** The item's calls and the answers and signals it waits for. */
struct StatusNotifierItemCalls
{
    static StatusNotifierItem& item (void* userData) { return *static_cast<StatusNotifierItem*> (userData); }

    static int activate (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        item (userData).m_listener.statusNotifierActivated();
        return ::sd_bus_reply_method_return (m, "");
    }

    static int contextMenu (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        item (userData).m_listener.statusNotifierMenuRequested();
        return ::sd_bus_reply_method_return (m, "");
    }

    /** The wheel over the icon means nothing to the program. */
    static int scroll (sd_bus_message* m, void*, sd_bus_error*) { return ::sd_bus_reply_method_return (m, ""); }

    static int property (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userData,
                         sd_bus_error*)
    {
        const auto& self = item (userData);
        const std::string name = property;
        if (name == "Category")
            return ::sd_bus_message_append (reply, "s", "ApplicationStatus");
        if (name == "Id")
            return ::sd_bus_message_append (reply, "s", self.m_look.id.c_str());
        if (name == "Title")
            return ::sd_bus_message_append (reply, "s", self.m_look.title.c_str());
        if (name == "Status")
            return ::sd_bus_message_append (reply, "s", "Active");
        if (name == "WindowId")
            return ::sd_bus_message_append (reply, "i", 0);
        if (name == "IconPixmap")
            return appendPixmaps (reply, &self.m_look.icons);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
            return appendPixmaps (reply, nullptr);
        if (name == "ToolTip")
        {
            // Its own icon name and pictures, its title and its text: the title alone.
            int r = ::sd_bus_message_open_container (reply, 'r', "sa(iiay)ss");
            if (r >= 0)
                r = ::sd_bus_message_append (reply, "s", "");
            if (r >= 0)
                r = appendPixmaps (reply, nullptr);
            if (r >= 0)
                r = ::sd_bus_message_append (reply, "ss", self.m_look.title.c_str(), "");
            return r >= 0 ? ::sd_bus_message_close_container (reply) : r;
        }
        if (name == "ItemIsMenu")
            return ::sd_bus_message_append (reply, "b", 0);
        if (name == "Menu")
            return ::sd_bus_message_append (reply, "o", StatusNotifierItem::menuPath);
        // IconName, OverlayIconName, AttentionIconName, AttentionMovieName: the icon comes as
        // pictures, not from an icon theme.
        return ::sd_bus_message_append (reply, "s", "");
    }

    static int nameReply (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = item (userData);
        // Without the name of its own, the item is known by the connection's.
        const char* unique = nullptr;
        if (::sd_bus_message_is_method_error (m, nullptr) && ::sd_bus_get_unique_name (self.m_bus->get(), &unique) >= 0)
            self.m_name = unique;
        self.m_nameSettled = true;
        self.registerWithWatcher();
        return 0;
    }

    static int registerReply (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = item (userData);
        self.m_registerCall = ::sd_bus_slot_unref (self.m_registerCall);
        // No watcher, or one that refused the item: it waits for the next watcher.
        self.m_registered = ! ::sd_bus_message_is_method_error (m, nullptr);
        if (self.m_registered)
            self.askForHost();
        else
            self.update();
        return 0;
    }

    static int hostReply (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = item (userData);
        self.m_hostCall = ::sd_bus_slot_unref (self.m_hostCall);
        int registered = 0;
        if (::sd_bus_message_is_method_error (m, nullptr) || ::sd_bus_message_read (m, "v", "b", &registered) < 0)
            registered = 0;
        self.m_hostRegistered = registered != 0;
        self.update();
        return 0;
    }

    static int watcherOwnerChanged (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = item (userData);
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (::sd_bus_message_read (m, "sss", &name, &before, &after) < 0 || std::string (name) != StatusNotifierItem::watcherName)
            return 0;
        self.watcherGone();
        // A new watcher knows nothing of the items of the one before.
        if (after != nullptr && *after != 0)
            self.registerWithWatcher();
        return 0;
    }

    /** A host came or went: the watcher says whether any is left. */
    static int watcherSignal (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = item (userData);
        const std::string member = ::sd_bus_message_get_member (m);
        if (self.m_registered && (member == "StatusNotifierHostRegistered" || member == "StatusNotifierHostUnregistered"))
            self.askForHost();
        return 0;
    }
};

namespace
{
const sd_bus_vtable itemTable[] = {
    SD_BUS_VTABLE_START (0),
    SD_BUS_METHOD ("ContextMenu", "ii", "", &StatusNotifierItemCalls::contextMenu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("Activate", "ii", "", &StatusNotifierItemCalls::activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("SecondaryActivate", "ii", "", &StatusNotifierItemCalls::activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("Scroll", "is", "", &StatusNotifierItemCalls::scroll, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY ("Category", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("Id", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("Title", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("Status", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("WindowId", "i", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("IconName", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("IconPixmap", "a(iiay)", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("OverlayIconName", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("OverlayIconPixmap", "a(iiay)", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("AttentionIconName", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("AttentionIconPixmap", "a(iiay)", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("AttentionMovieName", "s", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("ToolTip", "(sa(iiay)ss)", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("ItemIsMenu", "b", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("Menu", "o", &StatusNotifierItemCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL ("NewTitle", "", 0),
    SD_BUS_SIGNAL ("NewIcon", "", 0),
    SD_BUS_SIGNAL ("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL ("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL ("NewToolTip", "", 0),
    SD_BUS_SIGNAL ("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};
} // namespace

StatusNotifierItem::StatusNotifierItem (Listener& listener, const std::string& busAddress, Look look, DbusMenu::ItemsSource items,
                                        DbusMenu::ClickHandler clicked)
    : m_listener (listener), m_look (std::move (look)), m_bus (std::make_unique<MessageThreadBus> (busAddress))
{
    m_menu = std::make_unique<DbusMenu> (*m_bus, menuPath, std::move (items), std::move (clicked));
    if (! m_bus->isOpen())
        return;
    m_bus->onClosed = [this] { watcherGone(); };
    auto* bus = m_bus->get();
    const auto keep = [this] (sd_bus_slot* slot) {
        if (slot != nullptr)
            m_slots.push_back (slot);
    };
    sd_bus_slot* slot = nullptr;
    ::sd_bus_add_object_vtable (bus, &slot, itemPath, itemInterface, itemTable, this);
    keep (std::exchange (slot, nullptr));
    // The watcher's comings and goings, and its hosts', are heard before the item asks it
    // anything: the bus handles one client's requests in order.
    ::sd_bus_add_match_async (bus, &slot, watcherNameChanges, &StatusNotifierItemCalls::watcherOwnerChanged, nullptr, this);
    keep (std::exchange (slot, nullptr));
    ::sd_bus_add_match_async (bus, &slot, watcherSignals, &StatusNotifierItemCalls::watcherSignal, nullptr, this);
    keep (std::exchange (slot, nullptr));
    m_name = "org.kde.StatusNotifierItem-" + std::to_string (::getpid()) + "-" + std::to_string (nextItemNumber());
    ::sd_bus_request_name_async (bus, &slot, m_name.c_str(), 0, &StatusNotifierItemCalls::nameReply, this);
    keep (std::exchange (slot, nullptr));
    m_bus->sendSoon();
}

StatusNotifierItem::~StatusNotifierItem()
{
    // No answer or signal may reach the item once it is gone; the bus goes last.
    ::sd_bus_slot_unref (m_registerCall);
    ::sd_bus_slot_unref (m_hostCall);
    for (auto* slot : m_slots)
        ::sd_bus_slot_unref (slot);
    m_menu.reset();
    m_bus.reset();
}

void StatusNotifierItem::menuItemsMayHaveChanged() { m_menu->itemsMayHaveChanged(); }

void StatusNotifierItem::registerWithWatcher()
{
    if (! m_nameSettled || ! m_bus->isOpen())
        return;
    m_registerCall = ::sd_bus_slot_unref (m_registerCall);
    ::sd_bus_call_method_async (m_bus->get(), &m_registerCall, watcherName, watcherPath, watcherInterface,
                                "RegisterStatusNotifierItem", &StatusNotifierItemCalls::registerReply, this, "s", m_name.c_str());
    m_bus->sendSoon();
}

void StatusNotifierItem::askForHost()
{
    if (! m_bus->isOpen())
        return;
    m_hostCall = ::sd_bus_slot_unref (m_hostCall);
    ::sd_bus_call_method_async (m_bus->get(), &m_hostCall, watcherName, watcherPath, "org.freedesktop.DBus.Properties", "Get",
                                &StatusNotifierItemCalls::hostReply, this, "ss", watcherInterface, "IsStatusNotifierHostRegistered");
    m_bus->sendSoon();
}

void StatusNotifierItem::watcherGone()
{
    m_registerCall = ::sd_bus_slot_unref (m_registerCall);
    m_hostCall = ::sd_bus_slot_unref (m_hostCall);
    m_registered = false;
    m_hostRegistered = false;
    update();
}

void StatusNotifierItem::update()
{
    const bool shown = m_registered && m_hostRegistered;
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_listener.statusNotifierShownChanged (shown);
}

StatusNotifierItem::Pixmap StatusNotifierItem::pixmapOf (const juce::Image& picture)
{
    Pixmap pixmap;
    if (! picture.isValid())
        return pixmap;
    pixmap.width = picture.getWidth();
    pixmap.height = picture.getHeight();
    pixmap.argb.reserve ((size_t) (pixmap.width * pixmap.height * 4));
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixmap.height; ++y)
        for (int x = 0; x < pixmap.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            pixmap.argb.insert (pixmap.argb.end(), { colour.getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue() });
        }
    return pixmap;
}
} // namespace Linkora::Platform

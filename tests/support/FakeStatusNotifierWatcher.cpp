/*
 * Plays the desktop's status notifier watcher on a test's bus: it owns the well-known name,
 * records the items that register and announces them by signal. The bus calls static functions
 * through a table, and each gets the watcher object back from the user data pointer. Methods
 * change the item list or the host flag, and the property getter reads the same two, so clients
 * see what was last registered.
 */
#include "FakeStatusNotifierWatcher.h"

#include <systemd/sd-bus.h>

namespace Linkora::Test
{
namespace
{
constexpr const char* watcherPath = "/StatusNotifierWatcher";
constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";
} // namespace

struct FakeStatusNotifierWatcherCalls
{
    static FakeStatusNotifierWatcher& watcher (void* userData) { return *static_cast<FakeStatusNotifierWatcher*> (userData); }

    // With sender ":1.42", the argument "/StatusNotifierItem" is stored as
    // ":1.42/StatusNotifierItem", while "org.example.Item" is stored unchanged. Registering the
    // same item twice lists it twice.
    static int registerItem (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = watcher (userData);
        const char* service = nullptr;
        int r = ::sd_bus_message_read (m, "s", &service);
        if (r < 0)
            return r;
        // An item may name itself by its object path alone, on the caller's connection.
        const std::string item = service[0] == '/' ? std::string (::sd_bus_message_get_sender (m)) + service : service;
        // Stored before the signal goes out, so a client that reads the list on hearing it finds
        // the item there.
        self.m_items.push_back (item);
        ::sd_bus_emit_signal (self.m_bus.get(), watcherPath, watcherInterface, "StatusNotifierItemRegistered", "s", item.c_str());
        return ::sd_bus_reply_method_return (m, "");
    }

    static int registerHost (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        watcher (userData).setHostRegistered (true);
        return ::sd_bus_reply_method_return (m, "");
    }

    // One getter serves the three properties in the table. Whatever is not one of the two names
    // tested first is answered with the item list.
    static int property (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userData, sd_bus_error*)
    {
        auto& self = watcher (userData);
        const std::string name = property;
        if (name == "IsStatusNotifierHostRegistered")
            return ::sd_bus_message_append (reply, "b", (int) self.m_hostRegistered);
        if (name == "ProtocolVersion")
            return ::sd_bus_message_append (reply, "i", 0);
        // The first negative result stops further appends and is returned. With no items the reply
        // holds an empty array, which is still a valid value.
        int r = ::sd_bus_message_open_container (reply, 'a', "s");
        for (const auto& item : self.m_items)
            if (r >= 0)
                r = ::sd_bus_message_append (reply, "s", item.c_str());
        return r >= 0 ? ::sd_bus_message_close_container (reply) : r;
    }
};

namespace
{
// The bus keeps a pointer to this table rather than a copy, so it must outlive every registration;
// static storage sees to that. The type strings must match what the functions read and append, for
// example "as" for the array built in the getter.
const sd_bus_vtable watcherTable[] = {
    SD_BUS_VTABLE_START (0),
    SD_BUS_METHOD ("RegisterStatusNotifierItem", "s", "", &FakeStatusNotifierWatcherCalls::registerItem, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("RegisterStatusNotifierHost", "s", "", &FakeStatusNotifierWatcherCalls::registerHost, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY ("RegisteredStatusNotifierItems", "as", &FakeStatusNotifierWatcherCalls::property, 0, 0),
    SD_BUS_PROPERTY ("IsStatusNotifierHostRegistered", "b", &FakeStatusNotifierWatcherCalls::property, 0, 0),
    SD_BUS_PROPERTY ("ProtocolVersion", "i", &FakeStatusNotifierWatcherCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL ("StatusNotifierItemRegistered", "s", 0),
    SD_BUS_SIGNAL ("StatusNotifierItemUnregistered", "s", 0),
    SD_BUS_SIGNAL ("StatusNotifierHostRegistered", "", 0),
    SD_BUS_SIGNAL ("StatusNotifierHostUnregistered", "", 0),
    SD_BUS_VTABLE_END,
};
} // namespace

// When the connection is not open, neither the object nor the name is registered. The name is
// requested without queueing or replacement, so the request fails if another connection already
// owns it.
FakeStatusNotifierWatcher::FakeStatusNotifierWatcher (const std::string& address, bool hostRegistered)
    : m_bus (address), m_hostRegistered (hostRegistered)
{
    if (! m_bus.isOpen())
        return;
    ::sd_bus_add_object_vtable (m_bus.get(), &m_slot, watcherPath, watcherInterface, watcherTable, this);
    // The bus answers at once; the object is in place before anyone can ask for the name.
    m_ready = ::sd_bus_request_name (m_bus.get(), "org.kde.StatusNotifierWatcher", 0) >= 0;
    m_bus.sendSoon();
}

// Runs before the members are destroyed, so the object leaves the bus while the connection still
// exists, and no callback can reach a watcher that is gone.
FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() { ::sd_bus_slot_unref (m_slot); }

// The flag changes before the signal is sent, so a client that reads the property in response gets
// the new value. The signal goes out on each call, even when the value stays the same.
void FakeStatusNotifierWatcher::setHostRegistered (bool registered)
{
    m_hostRegistered = registered;
    ::sd_bus_emit_signal (m_bus.get(), watcherPath, watcherInterface,
                          registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", "");
    m_bus.sendSoon();
}
} // namespace Linkora::Test

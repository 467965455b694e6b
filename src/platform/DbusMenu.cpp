/*
 * Answers a host's D-Bus calls about a flat menu and tells hosts when its layout changes. The
 * constructor registers a table of static handlers with the menu object as their user data. A
 * handler reads its arguments in signature order, refreshes the stored items through readItems(),
 * and builds its reply from them. That refresh moves the revision on when something differs, so
 * replies and the change signal share one item list and one revision number. sd-bus results are
 * passed along as negative numbers on failure, and a negative result returned from a handler
 * becomes the error answer to the caller.
 */
#include "DbusMenu.h"
#include "MessageThreadBus.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>

namespace Linkora::Platform
{
namespace
{
constexpr const char* menuInterface = "com.canonical.dbusmenu";
// The interface's version that hosts read; 3 and later carry the item's activation request.
constexpr unsigned int menuVersion = 3;
// Items must not use this id: the handlers look it up with findItem(), get null, and the append
// functions take a null item to mean the root.
constexpr int rootId = 0;

using Names = std::vector<std::string>;

/** An array of strings from the message (empty on a read error). */
Names readNames (sd_bus_message* message)
{
    // sd-bus allocates both the list and its strings and hands them over, so each string is freed
    // once copied and the list itself last.
    char** list = nullptr;
    Names names;
    if (::sd_bus_message_read_strv (message, &list) < 0 || list == nullptr)
        return names;
    for (char** name = list; *name != nullptr; ++name)
    {
        names.emplace_back (*name);
        ::free (*name);
    }
    ::free (list);
    return names;
}

/** An empty list of names asks for every property. */
bool wanted (const Names& names, const char* name)
{
    // An unreadable list also arrives here empty, so it too leads to an answer with all
    // properties.
    return names.empty() || std::find (names.begin(), names.end(), name) != names.end();
}

/** A host reads an underscore as the mark of the next letter's access key; ours are plain. */
std::string escapedLabel (const std::string& label)
{
    // Doubling the mark makes it literal: "a_b" is sent as "a__b".
    std::string escaped;
    for (const char c : label)
    {
        escaped += c;
        if (c == '_')
            escaped += '_';
    }
    return escaped;
}

/** The properties of an item, or of the root for none, as a{sv}. */
int appendProperties (sd_bus_message* m, const DbusMenu::Item* item, const Names& names)
{
    // Once r is negative no later append runs, and the half-built message is left for sendReply()
    // to drop.
    int r = ::sd_bus_message_open_container (m, 'a', "{sv}");
    if (item == nullptr)
    {
        if (r >= 0 && wanted (names, "children-display"))
            r = ::sd_bus_message_append (m, "{sv}", "children-display", "s", "submenu");
    }
    else
    {
        if (r >= 0 && wanted (names, "label"))
            r = ::sd_bus_message_append (m, "{sv}", "label", "s", escapedLabel (item->label).c_str());
        if (r >= 0 && wanted (names, "enabled"))
            r = ::sd_bus_message_append (m, "{sv}", "enabled", "b", (int) item->enabled);
        // Items have no hidden state, so this is constantly true. sd-bus takes a boolean as an
        // int, hence the int here and the cast above.
        if (r >= 0 && wanted (names, "visible"))
            r = ::sd_bus_message_append (m, "{sv}", "visible", "b", 1);
    }
    return r >= 0 ? ::sd_bus_message_close_container (m) : r;
}

/** One node of the layout, (ia{sv}av): the root with its items down to `depth` (below 0: all),
    or an item, which has no children. */
int appendNode (sd_bus_message* m, const DbusMenu::Item* item, const std::vector<DbusMenu::Item>& items, int depth,
                const Names& names)
{
    // A struct container is opened with its bare contents, while the variant around a child below
    // needs the same signature in parentheses.
    int r = ::sd_bus_message_open_container (m, 'r', "ia{sv}av");
    if (r >= 0)
        r = ::sd_bus_message_append (m, "i", item == nullptr ? rootId : item->id);
    if (r >= 0)
        r = appendProperties (m, item, names);
    if (r >= 0)
        r = ::sd_bus_message_open_container (m, 'a', "v");
    // Only the root gets past this test, so the recursion is one level deep. With depth 0 the root
    // is sent with an empty child array; with 1 or -1 all items follow, and the reduced depth they
    // receive no longer matters.
    if (item == nullptr && depth != 0)
        for (const auto& child : items)
        {
            if (r >= 0)
                r = ::sd_bus_message_open_container (m, 'v', "(ia{sv}av)");
            if (r >= 0)
                r = appendNode (m, &child, items, depth - 1, names);
            if (r >= 0)
                r = ::sd_bus_message_close_container (m);
        }
    if (r >= 0)
        r = ::sd_bus_message_close_container (m);
    return r >= 0 ? ::sd_bus_message_close_container (m) : r;
}

/** Whether an id names the root or an item. */
bool knownId (const std::vector<DbusMenu::Item>& items, int id)
{
    return id == rootId || std::any_of (items.begin(), items.end(), [id] (const auto& item) { return item.id == id; });
}

/** Sends a built answer, or the error that building it met. */
int sendReply (sd_bus_message* reply, int built)
{
    // A null bus makes sd-bus use the connection the reply was created for. The reference is
    // released whether or not sending took place, so callers must not touch the reply afterwards.
    int r = built >= 0 ? ::sd_bus_send (nullptr, reply, nullptr) : built;
    ::sd_bus_message_unref (reply);
    return r;
}
} // namespace

/** The interface's calls, each answered from the items as they are now. */
struct DbusMenuCalls
{
    // The pointer is the one the constructor registered. This struct stays outside the unnamed
    // namespace because DbusMenu names it as a friend, which is what opens readItems() and the
    // private fields to the handlers.
    static DbusMenu& menu (void* userData) { return *static_cast<DbusMenu*> (userData); }

    static int getLayout (sd_bus_message* m, void* userData, sd_bus_error* error)
    {
        auto& self = menu (userData);
        int parent = 0, depth = 0;
        int r = ::sd_bus_message_read (m, "ii", &parent, &depth);
        if (r < 0)
            return r;
        const auto names = readNames (m);
        // Must come before findItem(): a refresh may replace the vector and would leave an earlier
        // item pointer dangling. It also makes the revision sent below belong to the items sent
        // with it.
        self.readItems();
        const auto* item = self.findItem (parent);
        // Null is right for the root but means an unknown id for any other parent.
        if (parent != rootId && item == nullptr)
            return ::sd_bus_error_setf (error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", parent);
        sd_bus_message* reply = nullptr;
        r = ::sd_bus_message_new_method_return (m, &reply);
        if (r < 0)
            return r;
        r = ::sd_bus_message_append (reply, "u", self.m_revision);
        if (r >= 0)
            r = appendNode (reply, item, self.m_items, depth, names);
        return sendReply (reply, r);
    }

    static int getGroupProperties (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = menu (userData);
        std::vector<int> ids;
        const void* array = nullptr;
        size_t size = 0;
        int r = ::sd_bus_message_read_array (m, 'i', &array, &size);
        if (r < 0)
            return r;
        // The array lies inside the message and its size is in bytes, so 12 bytes with a 4-byte
        // int give three ids. They are copied because the list may be filled in below.
        ids.assign (static_cast<const int*> (array), static_cast<const int*> (array) + size / sizeof (int));
        const auto names = readNames (m);
        self.readItems();
        // No ids asks for all items; the root is not added and is answered only when named.
        if (ids.empty())
            for (const auto& item : self.m_items)
                ids.push_back (item.id);
        sd_bus_message* reply = nullptr;
        r = ::sd_bus_message_new_method_return (m, &reply);
        if (r < 0)
            return r;
        r = ::sd_bus_message_open_container (reply, 'a', "(ia{sv})");
        for (const int id : ids)
        {
            // Ids the menu does not know are left out of the answer.
            if (! knownId (self.m_items, id))
                continue;
            if (r >= 0)
                r = ::sd_bus_message_open_container (reply, 'r', "ia{sv}");
            if (r >= 0)
                r = ::sd_bus_message_append (reply, "i", id);
            if (r >= 0)
                r = appendProperties (reply, self.findItem (id), names);
            if (r >= 0)
                r = ::sd_bus_message_close_container (reply);
        }
        if (r >= 0)
            r = ::sd_bus_message_close_container (reply);
        return sendReply (reply, r);
    }

    /** Reads an item's id and a name (of a property, of an event), with the items as they are now. */
    static int readIdAndName (sd_bus_message* m, DbusMenu& self, int& id, const char*& name)
    {
        // The name points into the message and is valid only as long as the message is, so callers
        // use it before they return.
        const int r = ::sd_bus_message_read (m, "is", &id, &name);
        if (r >= 0)
            self.readItems();
        return r;
    }

    static int getProperty (sd_bus_message* m, void* userData, sd_bus_error* error)
    {
        auto& self = menu (userData);
        int id = 0;
        const char* name = nullptr;
        if (const int r = readIdAndName (m, self, id, name); r < 0)
            return r;
        const auto* item = self.findItem (id);
        const std::string property = name;
        if (item != nullptr && property == "label")
            return ::sd_bus_reply_method_return (m, "v", "s", escapedLabel (item->label).c_str());
        // One expression serves both flags: "visible" is true for any item, and "enabled" falls
        // through to the item's own flag.
        if (item != nullptr && (property == "enabled" || property == "visible"))
            return ::sd_bus_reply_method_return (m, "v", "b", (int) (property == "visible" || item->enabled));
        if (id == rootId && property == "children-display")
            return ::sd_bus_reply_method_return (m, "v", "s", "submenu");
        return ::sd_bus_error_setf (error, SD_BUS_ERROR_INVALID_ARGS, "no property %s of menu item %d", name, id);
    }

    /** A host's event on an item: a click performs it; others (opened, closed, hovered) ask nothing. */
    static bool takeEvent (DbusMenu& self, int id, const char* event)
    {
        // The root is accepted although findItem() does not find it, since hosts also report
        // events on the menu as a whole.
        if (id != rootId && self.findItem (id) == nullptr)
            return false;
        if (std::string (event) == "clicked" && id != rootId)
        {
            const auto* item = self.findItem (id);
            // A click on a disabled item is still acknowledged as a known id, but not performed.
            // The item pointer must not be used after the handler has run, as the handler may
            // cause the items to be read again.
            if (item->enabled && self.m_clicked)
                self.m_clicked (id);
        }
        return true;
    }

    static int event (sd_bus_message* m, void* userData, sd_bus_error* error)
    {
        auto& self = menu (userData);
        int id = 0;
        const char* name = nullptr;
        // The enable flags as they are now decide, not as the host last read them.
        if (const int r = readIdAndName (m, self, id, name); r < 0)
            return r;
        // Only the id and the event name have been read; the event's data and timestamp stay
        // unread in the message.
        if (! takeEvent (self, id, name))
            return ::sd_bus_error_setf (error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", id);
        return ::sd_bus_reply_method_return (m, "");
    }

    static int eventGroup (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = menu (userData);
        self.readItems();
        std::vector<int> unknown;
        int r = ::sd_bus_message_enter_container (m, 'a', "(isvu)");
        // Entering gives 1 for a further struct and 0 at the end of the array, which ends the loop
        // without an error.
        while (r >= 0 && (r = ::sd_bus_message_enter_container (m, 'r', "isvu")) > 0)
        {
            int id = 0;
            const char* name = nullptr;
            r = ::sd_bus_message_read (m, "is", &id, &name);
            if (r >= 0 && ! takeEvent (self, id, name))
                unknown.push_back (id);
            // The data and timestamp are unused but must be consumed, because sd-bus refuses to
            // leave a container that still has unread contents.
            if (r >= 0)
                r = ::sd_bus_message_skip (m, "vu");
            if (r >= 0)
                r = ::sd_bus_message_exit_container (m);
        }
        // Events ahead of the unreadable one have already been performed by now; the caller still
        // gets an error.
        if (r < 0)
            return r;
        sd_bus_message* reply = nullptr;
        r = ::sd_bus_message_new_method_return (m, &reply);
        if (r < 0)
            return r;
        r = ::sd_bus_message_append_array (reply, 'i', unknown.data(), unknown.size() * sizeof (int));
        return sendReply (reply, r);
    }

    /** Whether the host should read the layout again before it shows the menu: when the items
        changed since they were last read. */
    static int aboutToShow (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        int id = 0;
        int r = ::sd_bus_message_read (m, "i", &id);
        if (r < 0)
            return r;
        // The id is read but not looked up: the answer concerns the whole menu, whichever entry is
        // about to open.
        return ::sd_bus_reply_method_return (m, "b", (int) menu (userData).readItems());
    }

    static int aboutToShowGroup (sd_bus_message* m, void* userData, sd_bus_error*)
    {
        auto& self = menu (userData);
        const void* array = nullptr;
        size_t size = 0;
        int r = ::sd_bus_message_read_array (m, 'i', &array, &size);
        if (r < 0)
            return r;
        const std::vector<int> ids (static_cast<const int*> (array), static_cast<const int*> (array) + size / sizeof (int));
        const bool changed = self.readItems();
        std::vector<int> update, unknown;
        for (const int id : ids)
            (knownId (self.m_items, id) ? update : unknown).push_back (id);
        // Changes are tracked for the menu and not per item. With ids 1 and 9, of which only 1 is
        // known, a change gives update {1} and unknown {9}; without one, update is empty and
        // unknown stays {9}.
        if (! changed)
            update.clear();
        sd_bus_message* reply = nullptr;
        r = ::sd_bus_message_new_method_return (m, &reply);
        if (r < 0)
            return r;
        r = ::sd_bus_message_append_array (reply, 'i', update.data(), update.size() * sizeof (int));
        if (r >= 0)
            r = ::sd_bus_message_append_array (reply, 'i', unknown.data(), unknown.size() * sizeof (int));
        return sendReply (reply, r);
    }

    static int property (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*, sd_bus_error*)
    {
        const std::string name = property;
        if (name == "Version")
            return ::sd_bus_message_append (reply, "u", menuVersion);
        if (name == "TextDirection")
            return ::sd_bus_message_append (reply, "s", "ltr");
        if (name == "Status")
            return ::sd_bus_message_append (reply, "s", "normal");
        return ::sd_bus_message_append (reply, "as", 0); // IconThemePath: the icons come as pictures
    }
};

namespace
{
// sd-bus keeps pointing at this table while the object is registered, so it needs static lifetime.
// The signatures must match what the handlers read and append, in the same order.
const sd_bus_vtable menuTable[] = {
    SD_BUS_VTABLE_START (0),
    SD_BUS_METHOD ("GetLayout", "iias", "u(ia{sv}av)", &DbusMenuCalls::getLayout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("GetGroupProperties", "aias", "a(ia{sv})", &DbusMenuCalls::getGroupProperties, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("GetProperty", "is", "v", &DbusMenuCalls::getProperty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("Event", "isvu", "", &DbusMenuCalls::event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("EventGroup", "a(isvu)", "ai", &DbusMenuCalls::eventGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("AboutToShow", "i", "b", &DbusMenuCalls::aboutToShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD ("AboutToShowGroup", "ai", "aiai", &DbusMenuCalls::aboutToShowGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY ("Version", "u", &DbusMenuCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("TextDirection", "s", &DbusMenuCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("Status", "s", &DbusMenuCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY ("IconThemePath", "as", &DbusMenuCalls::property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL ("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL ("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL ("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};
} // namespace

DbusMenu::DbusMenu (MessageThreadBus& bus, const char* path, ItemsSource items, ClickHandler clicked)
    : m_bus (bus), m_path (path), m_source (std::move (items)), m_clicked (std::move (clicked))
{
    // When the bus is closed or registration fails, m_slot stays null, and that is how the rest of
    // the class knows the menu is not published.
    if (m_bus.isOpen())
        ::sd_bus_add_object_vtable (m_bus.get(), &m_slot, m_path.c_str(), menuInterface, menuTable, this);
    // This first reading is the baseline for later comparisons, so it leaves the revision at 1.
    if (m_source)
        m_items = m_source();
}

DbusMenu::~DbusMenu()
{
    // Releasing the slot takes the object off the bus, so no call can reach the handlers with a
    // pointer to a destroyed menu.
    if (m_slot != nullptr)
        ::sd_bus_slot_unref (m_slot);
}

bool DbusMenu::readItems()
{
    auto now = m_source ? m_source() : std::vector<Item> {};
    // The comparison includes order, so moving an item counts as a change. Without a source the
    // menu is empty.
    if (now == m_items)
        return false;
    m_items = std::move (now);
    ++m_revision;
    return true;
}

const DbusMenu::Item* DbusMenu::findItem (int id) const
{
    const auto found = std::find_if (m_items.begin(), m_items.end(), [id] (const Item& item) { return item.id == id; });
    // The pointer goes into m_items and holds only until the next readItems() that finds a change.
    return found == m_items.end() ? nullptr : &*found;
}

void DbusMenu::itemsMayHaveChanged()
{
    // The reading comes first so that the stored items and the revision move on even when there is
    // no published menu to signal from. The signal names the root as parent, so it covers the
    // whole layout.
    if (! readItems() || m_slot == nullptr || ! m_bus.isOpen())
        return;
    ::sd_bus_emit_signal (m_bus.get(), m_path.c_str(), menuInterface, "LayoutUpdated", "ui", m_revision, rootId);
    m_bus.sendSoon();
}
} // namespace Linkora::Platform

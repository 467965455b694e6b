#pragma once

#include <functional>
#include <string>
#include <vector>

struct sd_bus_slot;
struct sd_bus_message;

namespace Linkora::Platform
{
class MessageThreadBus;

/**
    A flat menu published on a D-Bus connection in the form that status-notifier hosts read
    (the "com.canonical.dbusmenu" interface): a root whose children are the items. The items are
    read from their owner each time a host asks, so a label or an enable flag is as current as
    the question; a host's click on an item goes back to the owner. When the items differ from
    those a host last read, the menu says its layout changed. Message thread.
*/
class DbusMenu
{
public:
    struct Item
    {
        int id = 0; // above 0: 0 is the root
        std::string label;
        bool enabled = true;

        bool operator== (const Item& other) const { return id == other.id && label == other.label && enabled == other.enabled; }
    };

    using ItemsSource = std::function<std::vector<Item>()>;
    using ClickHandler = std::function<void (int id)>;

    /** Publishes the menu at `path` on `bus` (which must outlive it). */
    DbusMenu (MessageThreadBus& bus, const char* path, ItemsSource items, ClickHandler clicked);
    ~DbusMenu();

    /** The items may have changed: when they differ from what hosts last read, they are told. */
    void itemsMayHaveChanged();

    /** The layout's revision: it grows with each change that hosts were told of. */
    unsigned int getRevision() const { return m_revision; }

private:
    friend struct DbusMenuCalls;

    /** The items now; a change since the last reading moves the revision on. Answers whether
        they changed. */
    bool readItems();
    const Item* findItem (int id) const;

    MessageThreadBus& m_bus;
    std::string m_path;
    ItemsSource m_source;
    ClickHandler m_clicked;
    std::vector<Item> m_items;
    unsigned int m_revision = 1;
    sd_bus_slot* m_slot = nullptr;

    DbusMenu (const DbusMenu&) = delete;
    DbusMenu& operator= (const DbusMenu&) = delete;
};
} // namespace Linkora::Platform

#pragma once

#include "platform/MessageThreadBus.h"

#include <string>
#include <vector>

struct sd_bus_slot;

namespace Linkora::Test
{
/**
    The status-notifier watcher of a desktop on a test's bus: it owns the watcher's name while it
    lives, takes the items that register with it and says whether a host is registered (a test
    sets that, as a panel that starts or ends would). Served on the message thread. Message thread.
*/
class FakeStatusNotifierWatcher
{
public:
    FakeStatusNotifierWatcher (const std::string& address, bool hostRegistered);
    ~FakeStatusNotifierWatcher();

    /** Whether it owns the watcher's name. */
    bool isReady() const { return m_ready; }

    /** A host registers (`true`) or goes; the watcher tells the bus. */
    void setHostRegistered (bool registered);

    /** The bus names of the items that registered, in order. */
    const std::vector<std::string>& getItems() const { return m_items; }

private:
    friend struct FakeStatusNotifierWatcherCalls;

    Platform::MessageThreadBus m_bus;
    sd_bus_slot* m_slot = nullptr;
    bool m_ready = false;
    bool m_hostRegistered = false;
    std::vector<std::string> m_items;
};
} // namespace Linkora::Test

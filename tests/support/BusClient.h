#pragma once

#include "platform/MessageThreadBus.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sd_bus_message;
struct sd_bus_slot;

namespace Linkora::Test
{
/** An answer read from the bus; null when none came in time. */
using BusReply = std::shared_ptr<sd_bus_message>;

/**
    A client of a test's bus as a desktop's panel is one: it calls methods and reads properties of
    the program's objects, and hears their signals. Its connection is served on the message
    thread like the program's own, so a call waits with the message loop running (the program
    answers on the same thread). Message thread.
*/
class BusClient
{
public:
    explicit BusClient (const std::string& address);
    ~BusClient();

    bool isOpen() const { return m_bus.isOpen(); }
    sd_bus* bus() const { return m_bus.get(); }

    /** Calls a method, with arguments appended by `append`, and waits (5 s at most) for the answer. */
    BusReply call (const std::string& destination, const char* path, const char* interface, const char* member,
                   const std::function<int (sd_bus_message*)>& append = {});

    /** Reads a property: the answer holds its variant. */
    BusReply getProperty (const std::string& destination, const char* path, const char* interface, const char* name);

    /** Counts from now on the signals of `member` from objects under `interface`. */
    void countSignals (const char* interface, const char* member);
    int signalsHeard() const { return m_signals; }

    /** Whether an answer is an error. */
    static bool isError (const BusReply& reply);

private:
    Platform::MessageThreadBus m_bus;
    sd_bus_slot* m_match = nullptr;
    int m_signals = 0;
};
} // namespace Linkora::Test

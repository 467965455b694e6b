/*
 * Makes method calls on a test's bus and counts signals, all over one connection. A call is sent
 * asynchronously and its answer caught by a callback, while the wait keeps the message loop
 * turning so that a program on the same thread can reply. Property reads are ordinary calls and
 * take the same path. Failure to send and silence both come back as a null reply.
 */
#include "BusClient.h"
#include "TestSupport.h"

#include <systemd/sd-bus.h>

namespace Linkora::Test
{
BusClient::BusClient (const std::string& address) : m_bus (address) {}

BusClient::~BusClient() { ::sd_bus_slot_unref (m_match); }

bool BusClient::isError (const BusReply& reply) { return reply == nullptr || ::sd_bus_message_is_method_error (reply.get(), nullptr); }

BusReply BusClient::call (const std::string& destination, const char* path, const char* interface, const char* member,
                          const std::function<int (sd_bus_message*)>& append)
{
    if (! m_bus.isOpen())
        return {};
    sd_bus_message* message = nullptr;
    if (::sd_bus_message_new_method_call (m_bus.get(), &message, destination.c_str(), path, interface, member) < 0)
        return {};
    // Takes over the reference at once, so the early returns below release the message too.
    std::shared_ptr<sd_bus_message> owned (message, ::sd_bus_message_unref);
    if (append && append (message) < 0)
        return {};
    BusReply reply;
    // The bus lends the answer only for the length of the callback, so a reference of its own is
    // taken to keep it.
    const auto keep = [] (sd_bus_message* answer, void* userData, sd_bus_error*) {
        *static_cast<BusReply*> (userData) = BusReply (::sd_bus_message_ref (answer), ::sd_bus_message_unref);
        return 0;
    };
    sd_bus_slot* slot = nullptr;
    if (::sd_bus_call_async (m_bus.get(), &slot, message, keep, &reply, 0) < 0)
        return {};
    m_bus.sendSoon();
    // Whether or not an answer came, the slot is released next. That cancels a pending call, so a
    // late answer cannot write to the local `reply` after it is gone.
    waitUntil ([&reply] { return reply != nullptr; }, 5000, 5, true);
    ::sd_bus_slot_unref (slot);
    return reply;
}

BusReply BusClient::getProperty (const std::string& destination, const char* path, const char* interface, const char* name)
{
    return call (destination, path, "org.freedesktop.DBus.Properties", "Get",
                 [interface, name] (sd_bus_message* m) { return ::sd_bus_message_append (m, "ss", interface, name); });
}

void BusClient::countSignals (const char* interface, const char* member)
{
    ::sd_bus_slot_unref (m_match);
    // Cleared so that a failed match leaves no released slot behind for the destructor to release
    // again.
    m_match = nullptr;
    m_signals = 0;
    const auto count = [] (sd_bus_message*, void* userData, sd_bus_error*) {
        ++*static_cast<int*> (userData);
        return 0;
    };
    ::sd_bus_match_signal (m_bus.get(), &m_match, nullptr, nullptr, interface, member, count, &m_signals);
    m_bus.sendSoon();
}
} // namespace Linkora::Test

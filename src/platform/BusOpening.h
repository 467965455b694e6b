#pragma once

#include <string>

struct sd_bus;

namespace Linkora::Platform
{
/** Which of the user's buses a connection goes to when no address is given. */
enum class DefaultBus
{
    system,
    session
};

/**
    Connects to the bus at `address`, or to the default bus named when the address is empty, and
    starts the connection. Answers 0 with `*bus` set, or a negative errno value with `*bus` null.
*/
int openBus (sd_bus** bus, const std::string& address, DefaultBus fallback);
} // namespace Linkora::Platform

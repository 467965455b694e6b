#pragma once

#include <string>
#include <sys/types.h>

namespace Linkora::Test
{
/**
    An X server of the tests' own, so that no desktop (no tray, no window manager) decides the
    outcome. Started once, before the toolkit opens its connection (it connects to $DISPLAY on
    first use), and ended only at static destruction: the toolkit closes its connection when the
    test program leaves main(), and closing a connection to a server that is gone ends the
    process.
*/
class TestXServer
{
public:
    /** The server's display name (":N"); empty when it did not start. */
    static const std::string& displayName();

private:
    TestXServer();
    ~TestXServer();

    pid_t m_pid = -1;
    std::string m_name;
};
} // namespace Linkora::Test

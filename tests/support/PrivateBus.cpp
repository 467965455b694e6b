/*
 * Runs a dbus-daemon as a child process, with its configuration and socket in a temporary folder.
 * The constructor writes the configuration, starts the daemon and blocks until it has printed its
 * address. Only then is `address` filled, so a value there means that clients can connect. The
 * destructor ends the daemon.
 */
#include "PrivateBus.h"

namespace Linkora::Test
{
PrivateBus::PrivateBus()
{
    folder.getFile().createDirectory();
    const juce::File config = folder.getFile().getChildFile ("bus.conf");
    const juce::File socket = folder.getFile().getChildFile ("bus");
    config.replaceWithText (
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type>\n"
        "<listen>unix:path=" + socket.getFullPathName() + "</listen>\n"
        "<auth>EXTERNAL</auth>\n"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n"
        "</busconfig>\n");
    // The daemon prints its address once it accepts connections; its socket file appears
    // before that, when a client that connects is still refused.
    if (! daemon.start (juce::StringArray { "dbus-daemon", "--nofork", "--print-address=1",
                                            "--config-file=" + config.getFullPathName() },
                        juce::ChildProcess::wantStdOut))
        return;
    // The last byte read tells the outcome: a newline means the address was printed, while a
    // daemon that quits without printing leaves 0 here and `address` empty.
    char c = 0;
    while (daemon.readProcessOutput (&c, 1) == 1 && c != '\n')
    {
    }
    if (c == '\n' && socket.exists())
        address = "unix:path=" + socket.getFullPathName();
}

PrivateBus::~PrivateBus() { daemon.kill(); }
} // namespace Linkora::Test

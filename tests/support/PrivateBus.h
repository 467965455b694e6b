#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Test
{
/** A D-Bus daemon of the test's own, on a socket in a temporary folder; `address` stays empty
    when it could not start (package 'dbus-daemon' missing?). */
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();

    juce::TemporaryFile folder;
    juce::ChildProcess daemon;
    juce::String address;
};
} // namespace Linkora::Test

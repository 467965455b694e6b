/*
 * Holds the process's one downloaded installer, handed out by reference, and builds sensor key
 * prefixes.
 */
#include "ProcessConstants.h"

namespace Linkora
{
namespace
{
juce::File downloadedInstaller;
} // namespace

juce::File& getDownloadedInstaller() { return downloadedInstaller; }

bool isInstallerPending()
{
    return downloadedInstaller.getFileName().isNotEmpty() && downloadedInstaller.existsAsFile();
}

juce::String makeSensorKeyPrefix (int index)
{
    // Indexes count from 0 and keys from 1: index 0 gives "device.sensor.1.".
    return "device.sensor." + juce::String (index + 1) + ".";
}
} // namespace Linkora

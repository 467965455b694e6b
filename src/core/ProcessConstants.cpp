#include "ProcessConstants.h"

namespace Linkora
{
namespace
{
juce::File downloadedInstaller;
} // namespace

juce::File& getDownloadedInstaller() { return downloadedInstaller; }

juce::String makeSensorKeyPrefix (int index)
{
    return "device.sensor." + juce::String (index + 1) + ".";
}
} // namespace Linkora

#include "DataFolder.h"
#include "platform/DataFolder.h"

namespace Linkora
{
namespace
{
// Computed on the message thread during start-up, before any other thread exists.
bool computed = false;
juce::String dataFolder;
} // namespace

const juce::String& getAppDataDirectory()
{
    if (! computed)
    {
        dataFolder = Platform::findDataFolder();
        computed = true;
    }
    return dataFolder;
}

void resetAppDataDirectory()
{
    computed = false;
    dataFolder.clear();
}
} // namespace Linkora

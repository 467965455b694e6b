#include "TlsSettings.h"

#include <cstdlib>
#include <mutex>

namespace Linkora::Tls
{
namespace
{
std::mutex settingsMutex;
bool environmentRead = false;
juce::String environmentCaFile;
juce::String catalogueCaFile;
} // namespace

juce::String getExtraCaFile()
{
    std::lock_guard<std::mutex> guard (settingsMutex);
    if (! environmentRead)
    {
        environmentRead = true;
        if (const char* value = std::getenv ("LINKORA_CA_FILE"))
            environmentCaFile = juce::String (value).trim();
    }
    return environmentCaFile.isNotEmpty() ? environmentCaFile : catalogueCaFile;
}

void setCatalogueCaFile (const juce::String& path)
{
    std::lock_guard<std::mutex> guard (settingsMutex);
    catalogueCaFile = path;
}
} // namespace Linkora::Tls

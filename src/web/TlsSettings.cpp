/*
 * Keeps one process-wide CA file path behind a mutex, handing out copies so that no reader sees a
 * half-written string.
 */
#include "TlsSettings.h"

#include <mutex>

namespace Linkora::Tls
{
namespace
{
std::mutex settingsMutex;
juce::String catalogueCaFile;
} // namespace

juce::String getExtraCaFile()
{
    std::lock_guard<std::mutex> guard (settingsMutex);
    return catalogueCaFile;
}

void setCatalogueCaFile (const juce::String& path)
{
    std::lock_guard<std::mutex> guard (settingsMutex);
    catalogueCaFile = path;
}
} // namespace Linkora::Tls

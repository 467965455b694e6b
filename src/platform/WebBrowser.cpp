#include "WebBrowser.h"

#include "Processes.h"

#include <cstdlib>

namespace Linkora::Platform
{
bool openInBrowser (const juce::String& url)
{
    const char* chosen = std::getenv ("LINKORA_BROWSER");
    const juce::String opener = chosen != nullptr && *chosen != '\0' ? juce::String (chosen) : juce::String ("xdg-open");
    return startProgram ({ opener, url });
}
} // namespace Linkora::Platform

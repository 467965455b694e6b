#include "SystemInfo.h"
#include "OutsideText.h"

#include <sys/utsname.h>

namespace Linkora::Platform
{
namespace
{
bool readUname (utsname& info) { return ::uname (&info) == 0; }
} // namespace

juce::String getOperatingSystemName()
{
    utsname info {};
    return readUname (info) ? textFromOutside (info.sysname) : juce::String ("Linux");
}

juce::String getOperatingSystemRelease()
{
    utsname info {};
    return readUname (info) ? textFromOutside (info.release) : juce::String();
}
} // namespace Linkora::Platform

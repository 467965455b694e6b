/*
 * Finds folder paths in the environment and the password database. Both sources go through
 * absolutePath, which turns null, relative or invalid text into an empty string.
 */
#include "UserFolders.h"
#include "OutsideText.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Linkora::Platform
{
namespace
{
juce::String absolutePath (const char* value)
{
    if (value == nullptr || *value != '/' || ! isValidOutsideText (value, std::strlen (value)))
        return {};
    return textFromOutside (value);
}
} // namespace

juce::String absolutePathFromEnvironment (const char* name) { return absolutePath (std::getenv (name)); }

juce::String findHomeFolder()
{
    if (std::getenv ("HOME") != nullptr)
        return absolutePathFromEnvironment ("HOME");

    std::vector<char> buffer (16384);
    passwd entry {};
    passwd* found = nullptr;
    // A user without an entry gives result 0 with `found` null, hence both checks. The entry's
    // strings lie in `buffer`, which must outlive their use.
    if (::getpwuid_r (::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return absolutePath (found->pw_dir);
}
} // namespace Linkora::Platform

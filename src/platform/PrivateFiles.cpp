#include "PrivateFiles.h"

#include <ftw.h>
#include <sys/stat.h>

namespace Linkora::Platform
{
namespace
{
// Written once in main before any thread exists, read when a child program is started.
mode_t savedMask = 022;
bool maskSaved = false;

// The walk's callback takes no context; the walk runs once, at start-up.
bool allChanged = true;

int tightenEntry (const char* path, const struct stat* info, int type, struct FTW*)
{
    // A link is left alone: chmod would follow it to whatever it names.
    if (type == FTW_SL || type == FTW_SLN)
        return 0;
    if (type == FTW_DNR || type == FTW_NS)
    {
        allChanged = false;
        return 0;
    }
    if ((info->st_mode & 077) != 0 && ::chmod (path, info->st_mode & 07700) != 0)
        allChanged = false;
    return 0;
}
} // namespace

void keepNewFilesPrivate()
{
    const mode_t previous = ::umask (077);
    if (! maskSaved)
    {
        savedMask = previous;
        maskSaved = true;
    }
}

mode_t inheritedFileMask()
{
    return savedMask;
}

bool makeFolderPrivate (const juce::File& folder)
{
    allChanged = true;
    // FTW_PHYS: links are reported as links, not walked into.
    if (::nftw (folder.getFullPathName().toRawUTF8(), tightenEntry, 16, FTW_PHYS) != 0)
        return false;
    return allChanged;
}
} // namespace Linkora::Platform

#include "DataFolder.h"
#include "OutsideText.h"
#include "UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Linkora::Platform
{
namespace
{
/** True when the path is a real folder (no link) of ours that nobody else may enter: the
    temporary directory is shared, so a folder someone else made there must not be used. */
bool isPrivateFolder (const juce::String& path)
{
    struct stat info {};
    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid()
           && (info.st_mode & 077) == 0;
}

/** Makes (or finds) a folder of our own with mode 0700; empty when that is not possible. */
juce::String makePrivateFolder (const juce::String& path)
{
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder (path) ? path : juce::String();
}

/** A private folder for a user without a usable data home: in the runtime directory (already the
    user's own), else in the temporary directory, under a fresh unique name when the usual one
    is taken by someone else. Empty when none could be made. */
juce::String findPrivateFallback()
{
    const juce::String runtime = absolutePathFromEnvironment ("XDG_RUNTIME_DIR");
    if (runtime.isNotEmpty())
        if (auto folder = makePrivateFolder (runtime + "/VornNet Linkora"); folder.isNotEmpty())
            return folder;

    juce::String temp = absolutePathFromEnvironment ("TMPDIR");
    if (temp.isEmpty())
        temp = "/tmp";
    const juce::String base = temp + "/VornNet Linkora-" + juce::String ((int) ::geteuid());
    if (auto folder = makePrivateFolder (base); folder.isNotEmpty())
        return folder;

    std::string pattern = (base + "-XXXXXX").toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return textFromOutside (pattern);
}

/** The folder under `base`, created when missing, when we can write in it; else empty (and
    always for an empty base, which would otherwise name a folder below "/"). */
juce::String usableFolderIn (const juce::String& base)
{
    if (base.isEmpty())
        return {};
    const juce::File vendor = juce::File (base).getChildFile ("Vorn");
    const juce::File folder = vendor.getChildFile ("VornNet Linkora");
    // Made for this user alone, whatever the process's mask: the folder holds tokens and logs.
    if (! folder.isDirectory())
    {
        juce::File (base).createDirectory();
        ::mkdir (vendor.getFullPathName().toRawUTF8(), 0700);
        ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
    }
    if (! folder.isDirectory() || ::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return {};
    return folder.getFullPathName();
}
} // namespace

juce::String findDataFolder()
{
    // XDG base directories: $XDG_DATA_HOME, or ~/.local/share when it is unset or empty (a
    // relative value is invalid by that convention and is ignored too).
    juce::String problem;
    if (const char* xdg = std::getenv ("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
    {
        if (const juce::String folder = usableFolderIn (absolutePathFromEnvironment ("XDG_DATA_HOME")); folder.isNotEmpty())
            return folder + "/";
        // The user moved the data out of the home folder on purpose: it does not go back
        // there behind their back, but to a private folder named on standard error.
        problem = "XDG_DATA_HOME <" + textFromOutside (xdg) + "> cannot be used";
    }
    else
    {
        // Named for what could not be used: the data folder, or the home it would be in.
        if (const juce::String home = findHomeFolder(); home.isEmpty())
            problem = "no home folder (HOME is not an absolute path, or the user has none)";
        else if (const juce::String folder = usableFolderIn (home + "/.local/share"); folder.isNotEmpty())
            return folder + "/";
        else
            problem = "data folder <" + home + "/.local/share/Vorn/VornNet Linkora> cannot be made or written";
    }

    // The log, the store and the lock go to a folder of our own, and the user is told
    // where, since they will not find them in the usual place.
    const juce::String fallback = findPrivateFallback();
    if (fallback.isEmpty())
    {
        std::fprintf (stderr, "%s and no private folder could be made for the data\n", problem.toRawUTF8());
        return {};
    }
    std::fprintf (stderr, "%s: data, log and lock go to %s\n", problem.toRawUTF8(), fallback.toRawUTF8());
    return fallback + "/";
}
} // namespace Linkora::Platform

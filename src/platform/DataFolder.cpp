#include "DataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Linkora::Platform
{
namespace
{
/** The value of an environment variable when it is an absolute path (relative values are
    invalid by the XDG convention), else empty. */
juce::String absoluteEnv (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr && *value == '/' ? juce::String::fromUTF8 (value) : juce::String();
}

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

/** A private folder for a user without a usable home: in the runtime directory (already the
    user's own), else in the temporary directory, under a fresh unique name when the usual one
    is taken by someone else. Empty when none could be made. */
juce::String findPrivateFallback()
{
    const juce::String runtime = absoluteEnv ("XDG_RUNTIME_DIR");
    if (runtime.isNotEmpty())
        if (auto folder = makePrivateFolder (runtime + "/VornNet Linkora"); folder.isNotEmpty())
            return folder;

    juce::String temp = absoluteEnv ("TMPDIR");
    if (temp.isEmpty())
        temp = "/tmp";
    const juce::String base = temp + "/VornNet Linkora-" + juce::String ((int) ::geteuid());
    if (auto folder = makePrivateFolder (base); folder.isNotEmpty())
        return folder;

    std::string pattern = (base + "-XXXXXX").toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::String::fromUTF8 (pattern.c_str());
}

/** The folder under `base`, created when missing, when we can write in it; else empty. */
juce::String usableFolderIn (const juce::File& base)
{
    const juce::File folder = base.getChildFile ("Vorn").getChildFile ("VornNet Linkora");
    if (! folder.isDirectory())
        folder.createDirectory();
    if (! folder.isDirectory() || ::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return {};
    return folder.getFullPathName();
}
} // namespace

juce::String findDataFolder()
{
    // XDG base directories: $XDG_DATA_HOME, or ~/.local/share when it is unset or empty
    // (a relative value is invalid by that convention and is ignored too).
    const juce::String xdg = absoluteEnv ("XDG_DATA_HOME");
    if (xdg.isNotEmpty())
    {
        const juce::String folder = usableFolderIn (juce::File (xdg));
        return folder.isEmpty() ? folder : folder + "/";
    }

    // An unset or relative HOME must not leave us with a relative folder (the current one).
    juce::String home = absoluteEnv ("HOME");
    if (home.isEmpty() && std::getenv ("HOME") == nullptr)
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    if (home.startsWithChar ('/'))
        if (const juce::String folder = usableFolderIn (juce::File (home).getChildFile (".local/share"));
            folder.isNotEmpty())
            return folder + "/";

    // No usable home: the log, the store and the lock go to a folder of our own, and the
    // user is told where, since they will not find them in the usual place.
    const juce::String fallback = findPrivateFallback();
    if (fallback.isEmpty())
    {
        std::fprintf (stderr, "no usable home folder and no private folder could be made for the data\n");
        return {};
    }
    std::fprintf (stderr, "no usable home folder: data, log and lock go to %s\n", fallback.toRawUTF8());
    return fallback + "/";
}
} // namespace Linkora::Platform

#include "FileReplacement.h"
#include "Log.h"
#include "WriteFailureReporter.h"
#include "platform/FileWrites.h"
#include "platform/RegularFiles.h"

#include <fcntl.h>
#include <unistd.h>

static constexpr const char* kLogSource = "FileReplacement";

namespace Linkora
{
namespace
{
constexpr const char* temporaryMark = ".tmp-";
constexpr int temporaryDigits = 16;

bool isHexRun (const juce::String& text, int minLength, int maxLength)
{
    if (text.length() < minLength || text.length() > maxLength)
        return false;
    for (auto c : text)
        if (juce::CharacterFunctions::getHexDigitValue (c) < 0)
            return false;
    return true;
}

/** Names replaceFileContents gives: "." + the target's name + ".tmp-" + 16 hex digits. */
bool isOwnTemporaryName (const juce::String& name, const juce::File& target)
{
    const juce::String prefix = "." + target.getFileName() + temporaryMark;
    return name.startsWith (prefix) && isHexRun (name.substring (prefix.length()), temporaryDigits, temporaryDigits);
}

/** Names earlier versions gave (the library's sibling temporaries): the target's name without
    its extension + "_temp" + up to 8 hex digits + the extension. Users already carry these. */
bool isEarlierTemporaryName (const juce::String& name, const juce::File& target)
{
    const juce::String prefix = target.getFileNameWithoutExtension() + "_temp";
    const juce::String suffix = target.getFileExtension();
    if (! name.startsWith (prefix) || ! name.endsWith (suffix) || name.length() <= prefix.length() + suffix.length())
        return false;
    return isHexRun (name.substring (prefix.length(), name.length() - suffix.length()), 1, 8);
}

/** Makes a finished rename durable: without it a crash soon after may bring back the
    folder entry of the old file, or of neither. */
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync (fd);
    ::close (fd);
}
} // namespace

juce::File makeTemporarySibling (const juce::File& target)
{
    juce::Random random;
    for (;;)
    {
        const juce::String digits = juce::String::toHexString (random.nextInt64()).paddedLeft ('0', temporaryDigits);
        const juce::File candidate = target.getSiblingFile ("." + target.getFileName() + temporaryMark + digits);
        if (! candidate.exists())
            return candidate;
    }
}

int removeStaleTemporaries (const juce::File& target)
{
    int removed = 0;
    const juce::File folder = target.getParentDirectory();
    // Hidden files are listed too: our own temporaries are hidden.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const juce::File file = entry.getFile();
        const juce::String name = file.getFileName();
        if ((isOwnTemporaryName (name, target) || isEarlierTemporaryName (name, target)) && file.deleteFile())
            ++removed;
    }
    return removed;
}

bool replaceFileContents (const juce::File& target, const void* data, size_t size)
{
    // A rename would put the file in the place of a folder, a FIFO or a link that someone
    // else put there; what stands there is theirs to remove.
    const juce::String odd = Platform::describeNonRegularFile (target);
    if (odd.isNotEmpty())
    {
        LK_LOG (LogError, "%s not written: it is %s\n", target.getFullPathName().toRawUTF8(), odd.toRawUTF8());
        return false;
    }
    const juce::File temporary = makeTemporarySibling (target);
    int error = Platform::takeInjectedWriteFailure (target);
    if (error == 0)
        error = Platform::writeNewFile (temporary, data, size);
    // Only a whole temporary takes the file's place: the earlier contents stay until then.
    if (error == 0)
        error = Platform::moveOver (temporary, target);
    if (error != 0)
    {
        temporary.deleteFile();
        noteFailedWrite (target, error);
        return false;
    }
    // The new contents are in place whether or not the folder reaches the disk now; a
    // failed folder sync only widens the window a crash could undo, so it is not a failure.
    syncFolder (target.getParentDirectory());
    return true;
}

bool replaceFileContents (const juce::File& target, const juce::String& text)
{
    return replaceFileContents (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace Linkora

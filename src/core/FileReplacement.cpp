#include "FileReplacement.h"
#include "Log.h"
#include "WriteFailureReporter.h"
#include "platform/FileWrites.h"
#include "platform/RegularFiles.h"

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
    // A replacement through a link leaves its temporary beside the file the link leads to.
    const juce::File written = Platform::followLinks (target);
    const juce::File folder = written.getParentDirectory();
    // Hidden files are listed too: our own temporaries are hidden.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const juce::File file = entry.getFile();
        const juce::String name = file.getFileName();
        if ((isOwnTemporaryName (name, written) || isEarlierTemporaryName (name, written)) && file.deleteFile())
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
    // A file kept elsewhere through a link is replaced where it lies; the link stays.
    const juce::File written = Platform::followLinks (target);
    const juce::File temporary = makeTemporarySibling (written);
    int error = Platform::takeInjectedWriteFailure (target);
    if (error == 0)
        error = Platform::writeNewFile (temporary, data, size);
    // Only a whole temporary takes the file's place: the earlier contents stay until then.
    if (error == 0)
        error = Platform::moveOver (temporary, written);
    if (error != 0)
    {
        temporary.deleteFile();
        noteFailedWrite (target, error);
        return false;
    }
    // Without this sync a crash soon after may bring back the folder entry of the old file,
    // or of neither. The new contents are in place whether or not the folder reaches the disk
    // now; a failed sync only widens the window a crash could undo, so it is not a failure.
    if (const int syncError = Platform::syncFolder (written.getParentDirectory()); syncError != 0)
        LK_LOG (LogWarning, "%s replaced, but its folder could not be synced (%s)\n", target.getFullPathName().toRawUTF8(),
                describeWriteFailure (syncError).toRawUTF8());
    return true;
}

bool replaceFileContents (const juce::File& target, const juce::String& text)
{
    return replaceFileContents (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace Linkora

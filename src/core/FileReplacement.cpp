#include "FileReplacement.h"

#include <unistd.h>

namespace Linkora
{
bool replaceFileContents (const juce::File& target, const void* data, size_t size)
{
    const juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        if (out.failedToOpen())
            return false;
        out.truncate();
        if (size > 0 && ! out.write (data, size))
            return false;
        out.flush();
        // The stream reports a failed final write only through its status.
        if (! out.getStatus().wasOk())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

bool replaceFileContents (const juce::File& target, const juce::String& text)
{
    return replaceFileContents (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace Linkora

/*
 * Collects the entries of a report and hands them to writeZip in the order they were added. Memory
 * entries are added unconditionally, while files are first checked for existence, kind and size,
 * and one that is turned down leaves the entries already held untouched.
 */
#include "DiagnosticsArchive.h"
#include "Log.h"
#include "platform/RegularFiles.h"

static constexpr const char* kLogSource = "DiagnosticsArchive";

namespace Linkora
{
void DiagnosticsArchive::addMemoryItem (const void* data, size_t size, const juce::String& name)
{
    // The qualifier is needed: inside this member the plain name would find the member itself, not
    // the free function.
    Linkora::addMemoryItem (m_items, data, size, name);
}

bool DiagnosticsArchive::addFileItem (const juce::File& file, const juce::String& name, size_t maxBytes,
                                      VornFileItem::PastBound pastBound)
{
    if (! file.existsAsFile())
        return false;
    // Left out rather than failing the whole archive, which the report's other files still make.
    const juce::String odd = Platform::describeNonRegularFile (file);
    if (odd.isNotEmpty())
    {
        LK_LOG (LogWarning, "%s left out of the report: it is %s\n", file.getFullPathName().toRawUTF8(), odd.toRawUTF8());
        return false;
    }
    // Only a longer file is affected: with maxBytes 100, a file of 100 bytes passes and one of 101
    // is refused or cut.
    if ((juce::uint64) file.getSize() > (juce::uint64) maxBytes)
    {
        if (pastBound == VornFileItem::PastBound::refused)
        {
            LK_LOG (LogWarning, "%s left out of the report: it is longer than %llu bytes\n", file.getFullPathName().toRawUTF8(),
                    (unsigned long long) maxBytes);
            return false;
        }
        LK_LOG (LogWarning, "%s goes into the report cut to its last %llu bytes\n", file.getFullPathName().toRawUTF8(),
                (unsigned long long) maxBytes);
    }
    // The bound goes along with the entry because the file is read later and may have grown since
    // the check above.
    m_items.push_back (std::make_unique<VornFileItem> (file, name, maxBytes, pastBound));
    return true;
}

bool DiagnosticsArchive::write (juce::OutputStream& out) { return writeZip (m_items, out); }
} // namespace Linkora

#include "DiagnosticsArchive.h"
#include "VornFileItem.h"

namespace Linkora
{
void DiagnosticsArchive::addMemoryItem (const void* data, size_t size, const juce::String& name)
{
    Linkora::addMemoryItem (m_items, data, size, name);
}

bool DiagnosticsArchive::addFileItem (const juce::File& file, const juce::String& name)
{
    if (! file.existsAsFile())
        return false;
    m_items.push_back (std::make_unique<VornFileItem> (file, name));
    return true;
}

bool DiagnosticsArchive::write (juce::OutputStream& out) { return writeZip (m_items, out); }
} // namespace Linkora

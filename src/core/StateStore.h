#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace Linkora
{
/**
    The program's small memory between runs: the XML document "linkora.dat" in the data
    folder, loaded on first use, edited in memory and written back at shutdown.
    Every user holds getLock() while it reads or edits the document.
*/
class StateStore
{
public:
    /** The store, created and loaded on first use (first use is on the message thread). */
    static StateStore* getInstance();
    /** Releases the store (shutdown), without saving. */
    static void deleteInstance();

    juce::CriticalSection& getLock() { return m_lock; }

    /** The live document's root element "linkora". */
    juce::XmlElement& getRoot() { return *m_root; }

    /** Writes the document through a temporary file that then replaces the old one. */
    bool save();

    const juce::File& getFile() const { return m_file; }

private:
    StateStore();

    juce::File m_file;
    std::unique_ptr<juce::XmlElement> m_root;
    juce::CriticalSection m_lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateStore)
};
} // namespace Linkora

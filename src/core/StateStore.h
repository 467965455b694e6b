#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace Linkora
{
/**
    The program's small memory between runs: the XML document "linkora.dat" in the data
    folder, loaded on first use, edited in memory and written back at shutdown. Its root
    element is "linkora"; the children belong to the code that writes them, the store imposes
    no schema. Every user holds getLock() while it reads or edits the document.

    The file is never lost to a crash or to a bad file: saving replaces it atomically, and a
    file found unreadable at start-up is moved aside under a name of its own
    ("linkora.dat.broken-<time>") and logged, so that the next save cannot overwrite it. A
    file the system will not let us read (no permission, an input/output error) is not
    broken: it is left where it is and never saved over in this run, and the log says so.
    Anything but a regular file in its place (a FIFO, a folder, a link) is not read, not
    moved and never saved over: the run keeps an empty document in memory, and says so.
*/
class StateStore
{
public:
    /** The store, created and loaded on first use. Creation takes no lock: the first use is
        on the message thread, before any device code runs. */
    static StateStore* getInstance();
    /** Releases the store (shutdown), without saving. */
    static void deleteInstance();

    juce::CriticalSection& getLock() { return m_lock; }

    /** The live document's root element, edited in place under getLock(). */
    juce::XmlElement& getRoot() { return *m_root; }

    /** Writes the document through a temporary file that then replaces the old one; false
        when it could not be written (logged with its reason, and told to the user once a run:
        replaceFileContents). */
    bool save();

    const juce::File& getFile() const { return m_file; }

    /** Where the unreadable file found at start-up was moved; none when there was none. */
    const juce::File& getKeptAsideFile() const { return m_keptAside; }

private:
    StateStore();

    /** Moves the unreadable file out of the way; false when it is still in place. */
    bool keepBrokenFileAside();

    juce::File m_file;
    juce::File m_keptAside;
    /** The unreadable file is still at m_file (moving it failed): saving must not replace it. */
    bool m_brokenFileInPlace = false;
    /** The file at m_file could not be read (permissions, I/O): this run never saves over it. */
    bool m_unreadableInPlace = false;
    std::unique_ptr<juce::XmlElement> m_root;
    juce::CriticalSection m_lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateStore)
};
} // namespace Linkora

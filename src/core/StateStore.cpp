#include "StateStore.h"
#include "DataFolder.h"
#include "FileBounds.h"
#include "FileReplacement.h"
#include "Log.h"
#include "OutsideXml.h"
#include "platform/RegularFiles.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

static constexpr const char* kLogSource = "StateStore";

namespace Linkora
{
namespace
{
std::unique_ptr<StateStore> instance;
constexpr const char* rootName = "linkora";
constexpr const char* brokenMark = ".broken-";

/** Gives `from` the name `to` unless `to` exists: a kept-aside file must never replace
    another. A hard link fails on an existing name by itself; where links are not
    supported, a rename after a look is the best there is. */
bool moveWithoutReplacing (const juce::File& from, const juce::File& to, bool& nameTaken)
{
    nameTaken = false;
    const char* source = from.getFullPathName().toRawUTF8();
    const char* destination = to.getFullPathName().toRawUTF8();
    if (::link (source, destination) == 0)
    {
        if (::unlink (source) == 0)
            return true;
        // Still in place under its own name: drop the second name rather than keep two.
        ::unlink (destination);
        return false;
    }
    if (errno == EEXIST)
    {
        nameTaken = true;
        return false;
    }
    if (to.exists())
    {
        nameTaken = true;
        return false;
    }
    return std::rename (source, destination) == 0;
}
} // namespace

StateStore* StateStore::getInstance()
{
    if (instance == nullptr)
        instance.reset (new StateStore());
    return instance.get();
}

void StateStore::deleteInstance()
{
    instance.reset();
}

StateStore::StateStore()
    : m_file (juce::File::getCurrentWorkingDirectory().getChildFile (getAppDataDirectory() + "linkora.dat"))
{
    // A run killed while saving leaves its temporary beside the file; nothing else would remove it.
    removeStaleTemporaries (m_file);
    const auto read = Platform::readRegularFile (m_file, FileBounds::stateStore);
    if (read.outcome == Platform::RegularFileRead::Outcome::notRegular)
    {
        // Not ours to move or replace: saving refuses to put a file in its place.
        LK_LOG (LogWarning, "%s not read: it is %s; started an empty document\n", m_file.getFullPathName().toRawUTF8(),
                read.reason.toRawUTF8());
    }
    else if (read.outcome == Platform::RegularFileRead::Outcome::unreadable)
    {
        // Nothing says it is broken: only this run may not read it. Left in place, never saved over.
        m_unreadableInPlace = true;
        LK_LOG (LogError, "%s not read: it is %s; started an empty document and will not save over the file\n",
                m_file.getFullPathName().toRawUTF8(), read.reason.toRawUTF8());
    }
    else if (read.outcome != Platform::RegularFileRead::Outcome::missing)
    {
        if (read.isRefusal())
            LK_LOG (LogWarning, "%s not read: it is %s\n", m_file.getFullPathName().toRawUTF8(), read.reason.toRawUTF8());
        if (read.wasRead())
            m_root = parseOutsideXmlBytes (read.bytes);
        // The records in a file we cannot read may still be rescued by hand; saving over it
        // would lose them for good.
        if (m_root == nullptr)
            m_brokenFileInPlace = ! keepBrokenFileAside();
    }
    // A missing or broken file starts a new, empty document.
    if (m_root == nullptr)
        m_root = std::make_unique<juce::XmlElement> (rootName);
}

bool StateStore::keepBrokenFileAside()
{
    const juce::String stem = m_file.getFileName() + brokenMark + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    // Two broken files within one second (or a clock set back) must not share a name.
    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const juce::File aside = m_file.getSiblingFile (attempt == 1 ? stem : stem + "-" + juce::String (attempt));
        bool nameTaken = false;
        if (moveWithoutReplacing (m_file, aside, nameTaken))
        {
            m_keptAside = aside;
            LK_LOG (LogWarning, "%s could not be read as an XML document; kept it as %s and started an empty one\n",
                    m_file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8());
            return true;
        }
        if (! nameTaken)
            break;
    }
    LK_LOG (LogError, "%s could not be read as an XML document and could not be moved aside; it will not be saved over\n",
            m_file.getFullPathName().toRawUTF8());
    return false;
}

bool StateStore::save()
{
    const juce::ScopedLock lock (m_lock);
    if (m_unreadableInPlace)
    {
        LK_LOG (LogError, "%s not saved: it could not be read at start-up and is left as it was\n", m_file.getFullPathName().toRawUTF8());
        return false;
    }
    // Moving aside may have failed at start-up for a passing reason (a full folder, say).
    if (m_brokenFileInPlace)
    {
        m_brokenFileInPlace = m_file.existsAsFile() && ! keepBrokenFileAside();
        if (m_brokenFileInPlace)
        {
            LK_LOG (LogError, "%s not saved: the unreadable file is still in its place\n", m_file.getFullPathName().toRawUTF8());
            return false;
        }
    }

    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.lineWrapLength = 60;
    format.newLineChars = "\n";
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n" + m_root->toString (format);

    // A failed write is logged with its reason (and told to the user) where it failed.
    return replaceFileContents (m_file, text);
}
} // namespace Linkora

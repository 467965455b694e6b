/*
 * Recognises a document by hashing its text and searching for the hash in an XML tree shared
 * through the state store. Both the query and the recording step reach the device's element
 * through one look-up, which may rewrite an element of the earlier layout, so even the const query
 * can change the tree. The lock is held for as long as pointers into the tree are in use.
 * Recording appends, trims from the front, then saves.
 */
#include "AcceptedUploads.h"

#include "core/Log.h"
#include "core/Sha1.h"
#include "core/StateStore.h"

#include <vector>

static constexpr const char* kLogSource = "AcceptedUploads";

namespace Linkora
{
namespace
{
constexpr const char* deviceTag = "accepted";
constexpr const char* documentTag = "document";
constexpr const char* digestAttribute = "sha1";
// The layout a band's sessions were first kept in.
constexpr const char* earlierBandTag = "ostrel";
} // namespace

AcceptedUploads::AcceptedUploads (const char* kind, const juce::String& deviceSerial, const juce::StringArray& offeredDocuments)
    : m_kind (kind), m_serial (deviceSerial.trim())
{
    // Hashed once here, so that trimming can compare stored digests directly.
    for (const auto& text : offeredDocuments)
        m_offeredDigests.add (digestOf (text));
}

juce::String AcceptedUploads::digestOf (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    Sha1 sha1;
    // sizeInBytes() counts the terminating null, which is left out of the digest: "abc" feeds 3
    // bytes, not 4.
    sha1.input (utf8.getAddress(), utf8.sizeInBytes() - 1);
    std::vector<std::uint8_t> digest;
    if (! sha1.result (digest))
        return {};
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
}

juce::XmlElement* AcceptedUploads::findDeviceElement (juce::XmlElement& root) const
{
    // Serial numbers are compared as text: "0012" is not "12".
    for (auto* child : root.getChildIterator())
        if (child->hasTagName (deviceTag) && child->getStringAttribute ("kind") == m_kind && child->getStringAttribute ("id").trim() == m_serial)
            return child;

    if (m_kind != secondBandSessions)
        return nullptr;
    for (auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (earlierBandTag) || child->getStringAttribute ("id").trim() != m_serial)
            continue;
        // Converted in place with the digests untouched, so the first loop finds it from now on;
        // nothing is saved at this point.
        child->setTagName (deviceTag);
        child->setAttribute ("kind", m_kind);
        for (auto* document : child->getChildIterator())
            document->setTagName (documentTag);
        return child;
    }
    return nullptr;
}

bool AcceptedUploads::wasAccepted (const juce::String& text) const
{
    // A missing id attribute reads as empty, so an empty serial could match an element that names
    // no device.
    if (m_serial.isEmpty())
        return false;
    const auto digest = digestOf (text);
    auto* store = StateStore::getInstance();
    const juce::ScopedLock lock (store->getLock());
    if (auto* device = findDeviceElement (store->getRoot()))
        for (auto* document : device->getChildWithTagNameIterator (documentTag))
            if (document->getStringAttribute (digestAttribute).equalsIgnoreCase (digest))
                return true;
    return false;
}

void AcceptedUploads::recordAccepted (const juce::String& text)
{
    if (m_serial.isEmpty())
        return;
    const auto digest = digestOf (text);
    auto* store = StateStore::getInstance();
    {
        const juce::ScopedLock lock (store->getLock());
        auto& root = store->getRoot();
        auto* device = findDeviceElement (root);
        if (device == nullptr)
        {
            device = root.createNewChildElement (deviceTag);
            device->setAttribute ("kind", m_kind);
            device->setAttribute ("id", m_serial);
        }
        // Appending keeps the children oldest first, which the trimming below relies on.
        device->createNewChildElement (documentTag)->setAttribute (digestAttribute, digest);

        // The oldest go first; a document the device still offers stays, or it would go up again.
        int count = device->getNumChildElements();
        // With 201 children and a limit of 200, the first one not offered goes and the loop stops;
        // if all 201 are offered, all stay.
        for (auto* document = device->getFirstChildElement(); document != nullptr && count > maxDigestsPerDevice;)
        {
            // Fetched first, because removal deletes the element.
            auto* next = document->getNextElement();
            if (! m_offeredDigests.contains (document->getStringAttribute (digestAttribute), true))
            {
                device->removeChildElement (document, true);
                --count;
            }
            document = next;
        }
    }
    if (! store->save())
        LK_LOG (LogWarning, "the record of the %ss device %s sent is kept only until the program ends\n", m_kind.toRawUTF8(),
                m_serial.toRawUTF8());
}
} // namespace Linkora

/*
 * Remembers, per band serial number, which session texts the service has taken, as SHA-1 digests
 * under one element per band in the shared state store. A caller is meant to ask wasAccepted
 * before sending a session and to call recordAccepted once the service took it; both find the
 * band's element the same way and hold the store's lock while they use its tree. Recording also
 * trims the oldest digests and then saves the store.
 */
#include "OstrelAcceptedSessions.h"

#include "core/Log.h"
#include "core/Sha1.h"
#include "core/StateStore.h"

#include <vector>

static constexpr const char* kLogSource = "OstrelAcceptedSessions";

namespace Linkora
{
namespace
{
constexpr const char* bandTag = "ostrel";
constexpr const char* sessionTag = "session";
constexpr const char* digestAttribute = "sha1";
} // namespace

OstrelAcceptedSessions::OstrelAcceptedSessions (const juce::String& bandSerial) : m_serial (bandSerial.trim()) {}

juce::String OstrelAcceptedSessions::digestOf (const juce::String& sessionText)
{
    const auto utf8 = sessionText.toUTF8();
    Sha1 sha1;
    // sizeInBytes counts the terminating zero, which is left out of the digest: a text of 10 bytes
    // gives 11 here.
    sha1.input (utf8.getAddress(), utf8.sizeInBytes() - 1);
    std::vector<std::uint8_t> digest;
    if (! sha1.result (digest))
        return {};
    // Group size 0 writes the digits without spaces, so the 20 bytes become 40 characters.
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
}

juce::XmlElement* OstrelAcceptedSessions::findBandElement (juce::XmlElement& root) const
{
    // Serial numbers are compared as text: "0012" is not "12".
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (bandTag) && child->getStringAttribute ("id").trim() == m_serial)
            return child;
    return nullptr;
}

bool OstrelAcceptedSessions::wasAccepted (const juce::String& sessionText) const
{
    if (m_serial.isEmpty())
        return false;
    const auto digest = digestOf (sessionText);
    auto* store = StateStore::getInstance();
    const juce::ScopedLock lock (store->getLock());
    if (auto* band = findBandElement (store->getRoot()))
        for (auto* session : band->getChildWithTagNameIterator (sessionTag))
            if (session->getStringAttribute (digestAttribute).equalsIgnoreCase (digest))
                return true;
    return false;
}

void OstrelAcceptedSessions::recordAccepted (const juce::String& sessionText, const juce::StringArray& offered)
{
    // Without a serial number the record could not be found again by the next run.
    if (m_serial.isEmpty())
        return;
    const auto digest = digestOf (sessionText);
    juce::StringArray offeredDigests;
    for (const auto& text : offered)
        offeredDigests.add (digestOf (text));

    auto* store = StateStore::getInstance();
    {
        const juce::ScopedLock lock (store->getLock());
        auto& root = store->getRoot();
        auto* band = findBandElement (root);
        if (band == nullptr)
        {
            band = root.createNewChildElement (bandTag);
            band->setAttribute ("id", m_serial);
        }
        // New digests go to the end, so the order of the children is their age and the first child
        // is the oldest.
        band->createNewChildElement (sessionTag)->setAttribute (digestAttribute, digest);

        // The oldest go first; a session the band still offers stays, or it would go up again.
        int count = band->getNumChildElements();
        // With 201 digests, the first one not on offer is removed and the loop ends at 200; if all
        // 201 are on offer, all stay.
        for (auto* session = band->getFirstChildElement(); session != nullptr && count > maxDigestsPerBand;)
        {
            // Taken before the removal, which deletes the element and its link to the next.
            auto* next = session->getNextElement();
            if (! offeredDigests.contains (session->getStringAttribute (digestAttribute), true))
            {
                band->removeChildElement (session, true);
                --count;
            }
            session = next;
        }
    }
    if (! store->save())
        LK_LOG (LogWarning, "the record of the sessions band %s sent is kept only until the program ends\n", m_serial.toRawUTF8());
}
} // namespace Linkora

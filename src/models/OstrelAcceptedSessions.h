#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    The session documents the service has accepted from each second-generation band, kept in
    the state store under the band's serial number. The band keeps no record of its own of
    the sessions that went up and offers them again until an activity's token passes them,
    so without this a sync that failed after its sessions would send every one again.

    Each session is known by the SHA-1 digest of its text. A band keeps at most
    maxDigestsPerBand digests, the oldest going first, but never one of a session the band
    is offering now. Every change is written to the state store at once, so a crash right
    after it still finds it.
*/
class OstrelAcceptedSessions
{
public:
    static constexpr int maxDigestsPerBand = 200;

    /** The record of the band with this serial number (compared as text). */
    explicit OstrelAcceptedSessions (const juce::String& bandSerial);

    /** The digest (40 lower-case hex digits) that stands for a session's text. */
    static juce::String digestOf (const juce::String& sessionText);

    /** Whether the service has already accepted a session with this text from the band. */
    bool wasAccepted (const juce::String& sessionText) const;

    /** Notes that the service accepted the session and writes the store. `offered` are the
        texts of every session the band offers in this sync: their digests are kept however
        many there are. */
    void recordAccepted (const juce::String& sessionText, const juce::StringArray& offered);

private:
    juce::XmlElement* findBandElement (juce::XmlElement& root) const;

    juce::String m_serial;

    JUCE_DECLARE_NON_COPYABLE (OstrelAcceptedSessions)
};
} // namespace Linkora

#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    The documents the member service has accepted from one device, kept in the state store
    under a kind of document and the device's serial number. A device that was neither moved
    on nor erased after a sync offers the same documents again: a second-generation band its
    sessions until an activity's token passes them and its activities until the token the
    program writes after each reaches it, a GPS watch or a shoe-sensor wrist unit
    every run or workout it still holds. With this record the ones the service already
    accepted are not sent again.

    Each document is known by the SHA-1 digest of its text. A device keeps at most
    maxDigestsPerDevice digests, the oldest going first, but never one of a document it
    offers in this sync: that one would go up again. Every change is written to the state
    store at once, so a crash right after it still finds it. Without a serial number nothing
    is kept: the next sync could not find it.

    Stored as <accepted kind="K" id="SERIAL"><document sha1="..."/>...</accepted>, oldest
    first. A band's record of sessions kept as <ostrel id="SERIAL"><session sha1="..."/></ostrel>
    is taken over as it is when that band's record is first read.
*/
class AcceptedUploads
{
public:
    static constexpr int maxDigestsPerDevice = 200;

    /** The kinds of document kept. */
    static constexpr const char* secondBandSessions = "session";
    static constexpr const char* secondBandActivities = "activity";
    static constexpr const char* watchRuns = "run";
    static constexpr const char* wristUnitWorkouts = "workout";

    /** The record of documents of this kind from the device with this serial number
        (compared as text), for a sync in which the device offers these documents: their
        digests are kept however many there are. */
    AcceptedUploads (const char* kind, const juce::String& deviceSerial, const juce::StringArray& offeredDocuments = {});

    /** The digest (40 lower-case hex digits) that stands for a document's text. */
    static juce::String digestOf (const juce::String& text);

    /** Whether the service has already accepted a document with this text from the device. */
    bool wasAccepted (const juce::String& text) const;

    /** Notes that the service accepted the document and writes the state store. */
    void recordAccepted (const juce::String& text);

private:
    /** The device's element under the store's root, or nullptr; takes over a band's
        session record of the earlier layout. Called under the store's lock. */
    juce::XmlElement* findDeviceElement (juce::XmlElement& root) const;

    juce::String m_kind, m_serial;
    juce::StringArray m_offeredDigests;

    JUCE_DECLARE_NON_COPYABLE (AcceptedUploads)
};
} // namespace Linkora

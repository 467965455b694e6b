#pragma once

#include "web/HttpRequestHandle.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
class Kestrow;

/**
    What the GPS watch does after its upload: brings its GPS ephemeris up to date (one GET
    with "If-Modified-Since", answered 304 or with a zip archive whose first entry is the
    image, which the HTTP worker unpacks: KestrowEphemerisArchive), loads up to nine motivational messages into it, sets its clock from the computer
    and applies the configuration document's device attributes.

    The watch's ephemeris date is written only once the watch took the new image, so a failed
    update is tried again at the next sync.

    Held by value inside its Kestrow; each routine keeps its state here and answers 0 when
    done, non-zero while it runs. Message thread only.
*/
class KestrowPostSync
{
public:
    /** Wait points (the routines' state words). */
    enum WaitPoint
    {
        waitEphemeris = 110,
        waitMessages = 120,
        waitEphemerisDownload = 210,
        waitIdleBeforeUpdate = 220,
        waitEphemerisUpdate = 230,
        waitEphemerisQuery = 240,
        waitMessagesDownload = 310,
        waitAfterMessage = 320,
        waitAfterFiller = 330
    };

    /** Message slots on the watch, and the longest message it shows. */
    static constexpr int messageSlots = 9;
    static constexpr int maxMessageLength = 58;
    /** The new ephemeris is announced to the watch as good for six days. */
    static constexpr juce::int64 ephemerisLifetimeSeconds = 518400;
    static constexpr juce::uint32 ephemerisUpdateLimitMs = 300000;
    static constexpr juce::uint32 ephemerisQueryLimitMs = 30000;
    static constexpr juce::uint32 writeMessageLimitMs = 600000;
    /** The ephemeris update's progress budget: the update, then the query. */
    static constexpr double ephemerisBudgetMs = 49000.0;

    explicit KestrowPostSync (Kestrow& watch) : m_watch (watch) {}

    /** The post-sync step. With `failed` already set only the clock step runs. */
    int postSyncProtoThread (bool& failed);
    int updateEphemerisProtoThread();
    int updateAttaboyProtoThread();

    /** One line of the message file: false when it is to be skipped. */
    static bool parseMessageLine (const juce::String& line, int& messageTemplate, juce::String& message);

private:
    /** Posts "writeAttaboy" for the current slot; false when the watch did not take it. */
    bool writeAttaboyMessage (int messageTemplate, const juce::String& message);

    Kestrow& m_watch;
    int m_postState = 0, m_ephemerisState = 0, m_messageState = 0;
    bool m_skipDownloads = false;

    HttpRequestHandle m_ephemerisRequest, m_messageRequest;
    juce::int64 m_currentDate = 0, m_newDate = 0;
    juce::MemoryBlock m_image;
    juce::uint32 m_startTime = 0;

    juce::StringArray m_lines;
    int m_line = 0;
    int m_slot = 0;

    JUCE_DECLARE_NON_COPYABLE (KestrowPostSync)
};
} // namespace Linkora

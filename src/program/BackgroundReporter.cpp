#include "BackgroundReporter.h"

#include "core/Log.h"
#include "platform/ThreadStarts.h"
#include "web/HttpMethod.h"

#include <juce_events/juce_events.h>
#include <exception>

static constexpr const char* kLogSource = "BackgroundReporter";

namespace Linkora
{
BackgroundReporter::BackgroundReporter (Packager packager)
    : juce::Thread ("Background reporter"), m_packager (std::move (packager))
{
}

BackgroundReporter::~BackgroundReporter() { endReport(); }

void BackgroundReporter::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    endReport();
}

void BackgroundReporter::endReport()
{
    signalThreadShouldExit();
    notify();  // ends the wait between two looks at the upload at once
    while (isThreadRunning())
        juce::Thread::sleep (stopPollMs);
    const juce::ScopedLock sl (m_lock);
    m_record.reset();
}

bool BackgroundReporter::startReport (int errorNumber, int subCode, bool background)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // While the thread runs it may hold the lock for as long as packing takes: look at the
    // thread first, so that the message thread never waits for it.
    if (isThreadRunning())
        return false;
    {
        const juce::ScopedLock sl (m_lock);
        if (m_record != nullptr)
            return false;
        m_record = std::make_unique<ErrorRecord> (ErrorRecord { errorNumber, subCode, background ? 1 : 0 });
    }
    if (Platform::startThread (*this))
        return true;
    // Dropped, so that the next fault tries again with a thread of its own.
    LK_LOG (LogError, "the %s thread could not be started; the fault's report is not sent\n", getThreadName().toRawUTF8());
    const juce::ScopedLock sl (m_lock);
    m_record.reset();
    return false;
}

void BackgroundReporter::run()
{
    HttpRequestHandle request;
    {
        const juce::ScopedLock sl (m_lock);
        if (m_record == nullptr)
            return;
        // Nothing may leave the thread's body: a report that cannot be packed is dropped.
        try
        {
            request = m_packager (*m_record);
        }
        catch (HttpMethod::InvalidMethodException* e)
        {
            std::unique_ptr<HttpMethod::InvalidMethodException> owned (e);
            LK_LOG (LogError, "error report not packed: the catalogue names an unknown method\n");
        }
        catch (const std::exception& e)
        {
            LK_LOG (LogError, "error report not packed: %s\n", e.what());
        }
    }

    if (request)
    {
        request->send();
        while (! request->isDone() && ! threadShouldExit())
            wait (uploadPollMs);
        request.reset();  // released through the HTTP worker, which also ends a pending upload
    }

    const juce::ScopedLock sl (m_lock);
    m_record.reset();
}
} // namespace Linkora

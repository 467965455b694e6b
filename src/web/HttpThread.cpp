#include "HttpThread.h"

#include "TlsSettings.h"
#include "core/CurlLibrary.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ProcessLocks.h"
#include "platform/InjectedFaults.h"
#include "platform/ThreadStarts.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>

namespace Linkora
{
static constexpr const char* kLogSource = "HttpThread";
/** The longest wait of a pass while transfers run. */
static constexpr int busyWaitMs = 50;

namespace
{
std::atomic<HttpThread*> theInstance { nullptr };
std::mutex instanceMutex;
// Made at start, so that ending a request never needs memory (it may have run out).
const juce::String workerStopped ("the HTTP worker stopped");
const juce::String workerNotStarted ("the HTTP worker could not be started");
const juce::String passFailed ("a pass of the HTTP worker failed");
const juce::String transferNotStarted ("could not prepare the transfer");
const juce::String transferNotCompleted ("the transfer could not be completed");

/** What of a request's address a clear log line may show: the path may carry a PIN and the
    query an access token, so only the scheme and host (without user information). */
std::string loggableAddress (const std::string& url)
{
    const size_t hostStart = url.find ("://");
    const size_t pathStart = url.find_first_of ("/?#", hostStart == std::string::npos ? 0 : hostStart + 3);
    std::string shown = pathStart == std::string::npos ? url : url.substr (0, pathStart) + "/...";
    if (hostStart != std::string::npos)
    {
        const size_t userInfo = shown.rfind ('@');
        if (userInfo != std::string::npos && userInfo > hostStart)
            shown.erase (hostStart + 3, userInfo - hostStart - 2);
    }
    return shown;
}

long readIntOption (const char* name, long fallback)
{
    try
    {
        return (long) Options::getInstance()->getIntOption (name);
    }
    catch (const std::exception&)   // options and resources throw by value; a pointer passes on
    {
        return fallback;
    }
}
} // namespace

HttpThread* HttpThread::getInstance()
{
    if (auto* existing = theInstance.load (std::memory_order_acquire))
        return existing;
    std::lock_guard<std::mutex> guard (instanceMutex);
    if (theInstance.load() == nullptr)
        theInstance.store (new HttpThread(), std::memory_order_release);
    return theInstance.load();
}

void HttpThread::deleteInstance()
{
    std::lock_guard<std::mutex> guard (instanceMutex);
    if (auto* existing = theInstance.load())
    {
        // Stopped first: its last pass ends every queued transfer, so that a request
        // cancelled meanwhile is still released by the worker that holds it. What was
        // queued after that (or on a worker that never ran) is ended before the worker is
        // unpublished, in one hold of the queue lock: a cancelRequest either finds the
        // entry or, after this, destroys its request itself; never both.
        existing->stop (-1);
        {
            const juce::ScopedLock queueLock (getHttpQueueLock());
            existing->finishAll();
            theInstance.store (nullptr);
        }
        delete existing;
    }
}

HttpThread::HttpThread() : juce::Thread ("HttpThread") {}

HttpThread::~HttpThread()
{
    // The object cannot go while its thread runs; the worker ends within one pass.
    stop (-1);
    // A worker that never ran (or was never started) leaves its queue behind: end it the
    // same way, so that cancelled requests are destroyed and pollers are answered.
    finishAll();
}

bool HttpThread::stop (int timeoutMs)
{
    {
        // A restart under way finishes first, so that the thread it starts is the one
        // stopped here, never one started after this returned.
        const std::lock_guard<std::mutex> guard (m_restartMutex);
        m_stopRequested.store (true);
    }
    // Never juce::Thread::stopThread with a time-out: it kills a thread that is late, and
    // a thread killed inside the queue lock would leave that lock held for ever. The
    // worker checks threadShouldExit at every step of a pass and is woken here, so it
    // ends on its own; a caller whose time-out runs out gets false and may wait again.
    signalThreadShouldExit();
    wake();
    return waitForThreadToExit (timeoutMs);
}

void HttpThread::wake()
{
    const juce::ScopedLock queueLock (getHttpQueueLock());
    if (m_multi != nullptr)
        libcurl().multi_wakeup (m_multi);
    else
        notify();   // a worker still waiting for its first request
}

int HttpThread::getQueueSize() const
{
    const juce::ScopedLock queueLock (getHttpQueueLock());
    return (int) m_queue.size();
}

void HttpThread::addRequest (HttpRequest* request)
{
    if (request == nullptr)
        return;
    bool ended = false;
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        for (const auto& entry : m_queue)
            if (entry->request == request)
                return;
        m_queue.push_back (std::make_unique<QueueEntry> (request));
        if (m_multi != nullptr)
            libcurl().multi_wakeup (m_multi);
        else
            notify();
        // A worker created but never asked to start keeps its queue (it ends it when deleted).
        ended = (m_hasRun || m_startWanted) && ! m_serving && ! m_stopRequested.load();
    }
    if (ended)
        launch (true);
}

bool HttpThread::start()
{
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        m_startWanted = true;
    }
    return launch (false);
}

bool HttpThread::launch (bool queuedOnly)
{
    const std::lock_guard<std::mutex> guard (m_restartMutex);
    bool again = false;
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        if (m_serving)
            return true;
        if (m_stopRequested.load())
            return false;
        if (queuedOnly && m_queue.empty())
            return true;   // served meanwhile by a start of another caller
        // From here a thread is on its way: a request queued meanwhile waits for it.
        m_serving = true;
        again = m_hasRun;
    }
    if (again)
    {
        // The thread that ended stopped serving before its last steps, which follow at once.
        waitForThreadToExit (restartWaitMs);
        LK_LOG (LogWarning, "HttpThread had ended: starting it again\n");
    }
    else if (isThreadRunning())
    {
        return true;   // started by other means and not yet in run(), which serves then
    }
    else if (queuedOnly)
    {
        LK_LOG (LogWarning, "HttpThread had not started: starting it for the queued requests\n");
    }
    if (Platform::startThread (*this))
        return true;
    LK_LOG (LogError, "HttpThread could not be started (no thread to be had): the queued requests fail, and the next request tries again\n");
    const juce::ScopedLock queueLock (getHttpQueueLock());
    m_serving = false;
    finishAll (workerNotStarted);
    return false;
}

void HttpThread::cancelRequest (std::unique_ptr<HttpRequest> request)
{
    if (request == nullptr)
        return;
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        if (auto* worker = theInstance.load (std::memory_order_acquire))
        {
            for (const auto& entry : worker->m_queue)
            {
                if (entry->request == request.get() && ! entry->isCancelled())
                {
                    entry->cancelled = std::move (request);
                    if (worker->m_multi != nullptr)
                        libcurl().multi_wakeup (worker->m_multi);
                    else
                        worker->notify();   // a worker without libcurl lets it go on its next look
                    return;
                }
            }
        }
    }
    // Not queued (never sent, a "file:" URL, or finished): it goes here, outside the lock.
}

void HttpThread::removeEntry (size_t index)
{
    m_queue.erase (m_queue.begin() + (std::ptrdiff_t) index);
}

//==============================================================================
bool HttpThread::waitForFirstRequest()
{
    // The wake-up of addRequest or stop is kept by the thread's event until this wait takes
    // it, so one that comes between the look and the wait is not lost.
    while (! threadShouldExit())
    {
        if (getQueueSize() > 0)
            return true;
        wait (-1);
    }
    return false;
}

void HttpThread::run()
{
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        m_serving = true;
        m_hasRun = true;
    }
    try
    {
        serve();
    }
    catch (...)   // serve() catches every pass's failures; this guards its set-up
    {
    }
    try
    {
        if (! m_stopRequested.load())
            LK_LOG (LogError, "HttpThread ended while the program runs: its queued requests fail, and the next request starts it again\n");
    }
    catch (...)   // a log line that cannot be made must not keep the queue from being ended
    {
    }
    CURLM* multi;
    {
        // In one hold of the lock: what is queued from now on finds the worker gone and starts it.
        const juce::ScopedLock queueLock (getHttpQueueLock());
        finishAll();
        multi = m_multi;
        m_multi = nullptr;
        m_serving = false;
    }
    if (multi != nullptr)
        libcurl().multi_cleanup (multi);
}

void HttpThread::serve()
{
    // libcurl is opened for the first request, not when the worker starts: the worker starts
    // with the window, and opening libcurl with the libraries it brings then competes with the
    // device plug-ins' loading on the way to the first device look.
    if (! waitForFirstRequest())
        return;
    const CurlLibrary* curl = CurlLibrary::load();
    if (curl == nullptr)
    {
        failEveryRequest (CurlLibrary::whyNotLoaded());
        return;
    }
    LK_LOG (LogDebug, "curl version '%s'\n", curl->version());
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        if (m_multi == nullptr)
            m_multi = libcurl().multi_init();
    }
    if (m_multi == nullptr)
    {
        LK_LOG (LogError, "curl_multi_init failed\n");
        return;
    }

    while (! threadShouldExit())
    {
        try
        {
            if (Platform::InjectedFaults::anyArmed() && Platform::InjectedFaults::take (failedPassFault))
                throw std::bad_alloc();
            serviceQueue();
            if (threadShouldExit())
                break;
            if (performTransfers())
                continue;
            if (threadShouldExit())
                break;
            // The pass's wait, ended early by socket activity, by libcurl's own timers or by
            // curl_multi_wakeup (addRequest, cancelRequest, stop). While transfers run it lasts
            // at most 50 ms; an empty queue has nothing to time, so the worker sleeps until it
            // is woken. A request queued after this look still wakes it: libcurl keeps the
            // wake-up until the next poll.
            int ready = 0;
            libcurl().multi_poll (m_multi, nullptr, 0, getQueueSize() > 0 ? busyWaitMs : std::numeric_limits<int>::max(), &ready);
        }
        catch (const std::bad_alloc&)
        {
            recoverFromFailedPass ("memory ran out");
        }
        catch (const std::exception& e)
        {
            recoverFromFailedPass (e.what());
        }
        catch (...)
        {
            recoverFromFailedPass ("an unknown exception");
        }
    }
}

void HttpThread::failEveryRequest (const juce::String& reason)
{
    // The load is not tried again: what kept it from loading (a library missing, no room to
    // map one) stays for the run, and each try would cost the loader's work anew.
    do
        failQueued (reason);
    while (waitForFirstRequest());
}

void HttpThread::failQueued (const juce::String& reason)
{
    std::vector<std::string> failedAddresses;
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        for (size_t i = m_queue.size(); i-- > 0;)
        {
            auto& entry = *m_queue[i];
            if (! entry.isCancelled())
            {
                // Taken before the request is done: its creator may release it from then on.
                failedAddresses.push_back (loggableAddress (entry.request->url));
                entry.request->finish (false, 0, CURLE_FAILED_INIT, reason);
            }
            removeEntry (i);
        }
    }
    for (auto address = failedAddresses.rbegin(); address != failedAddresses.rend(); ++address)
        LK_LOG (LogError, "%s failed: %s\n", address->c_str(), reason.toRawUTF8());
}

void HttpThread::recoverFromFailedPass (const char* why) noexcept
{
    try
    {
        LK_LOG (LogError, "HttpThread: a pass failed (%s): the transfers in flight fail\n", why);
    }
    catch (...)
    {
    }
    finishAll (passFailed);
    // A failure that comes back at once (memory still short) is not retried in a busy loop.
    wait (busyWaitMs);
}

void HttpThread::finishAll()
{
    finishAll (workerStopped);
}

void HttpThread::finishAll (const juce::String& reason)
{
    const juce::ScopedLock queueLock (getHttpQueueLock());
    for (size_t i = m_queue.size(); i-- > 0;)
    {
        auto& entry = *m_queue[i];
        if (entry.easyHandle != nullptr)
        {
            if (m_multi != nullptr)
                libcurl().multi_remove_handle (m_multi, entry.easyHandle);
            libcurl().easy_cleanup (entry.easyHandle);
            entry.easyHandle = nullptr;
        }
        if (! entry.isCancelled())
            entry.request->finish (false, 0, CURLE_ABORTED_BY_CALLBACK, reason);
        removeEntry (i);
    }
}

CURL* HttpThread::createEasyHandle()
{
    CURL* easy = libcurl().easy_init();
    if (easy == nullptr)
        return nullptr;
    libcurl().easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    // Certificates and host names are verified (libcurl's defaults, set explicitly so
    // that nothing can have turned them off); see TlsSettings.h.
    libcurl().easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L);
    libcurl().easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const auto caFile = Tls::getExtraCaFile();
    if (caFile.isNotEmpty())
    {
        if (juce::File::isAbsolutePath (caFile) && juce::File (caFile).existsAsFile())
            libcurl().easy_setopt (easy, CURLOPT_CAINFO, caFile.toRawUTF8());   // copied by libcurl
        else
            LK_LOG (LogWarning, "extra CA file '%s' not found, ignored\n", caFile.toRawUTF8());
    }
    libcurl().easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    libcurl().easy_setopt (easy, CURLOPT_MAXREDIRS, 30L);
    libcurl().easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The redirect protocols follow each request's own scheme (HttpRequest::configureHandle).
    libcurl().easy_setopt (easy, CURLOPT_CONNECTTIMEOUT, readIntOption ("connect-timeout", 60));
    libcurl().easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, readIntOption ("low-speed-limit", 100));
    libcurl().easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, readIntOption ("low-speed-timeout", 60));
    return easy;
}

void HttpThread::serviceQueue()
{
    const juce::ScopedLock queueLock (getHttpQueueLock());
    for (size_t i = 0; i < m_queue.size() && ! threadShouldExit();)
    {
        auto* entry = m_queue[i].get();
        if (entry->isCancelled())
        {
            if (entry->easyHandle != nullptr)
            {
                libcurl().multi_remove_handle (m_multi, entry->easyHandle);
                libcurl().easy_cleanup (entry->easyHandle);
                entry->easyHandle = nullptr;
            }
            removeEntry (i);
            continue;
        }
        if (entry->easyHandle == nullptr && ! startTransfer (i))
            continue;
        ++i;
    }
}

bool HttpThread::startTransfer (size_t index)
{
    auto* entry = m_queue[index].get();
    auto* request = entry->request;
    CURL* easy = nullptr;
    bool configured = false;
    try
    {
        easy = createEasyHandle();
        if (easy != nullptr)
        {
            if (m_cookieResetPending.exchange (false))
                m_cookie.clear();
            if (request->sendCookie && ! m_cookie.empty())
            {
                LK_LOG (LogDebug, "cookie: %s\n", m_cookie.c_str());
                request->setHeader ("cookie", juce::String::fromUTF8 (m_cookie.c_str()));
            }
            configured = request->configureHandle (easy);
        }
    }
    catch (...)   // memory running out while the transfer is set up fails this request alone
    {
        configured = false;
    }
    if (! configured)
    {
        if (easy != nullptr)
            libcurl().easy_cleanup (easy);
        request->finish (false, 0, CURLE_FAILED_INIT, transferNotStarted);
        removeEntry (index);
        return false;
    }
    libcurl().easy_setopt (easy, CURLOPT_READFUNCTION, &HttpThread::readCallback);
    libcurl().easy_setopt (easy, CURLOPT_READDATA, entry);
    // A redirect followed within the origin sends the body again from its start.
    libcurl().easy_setopt (easy, CURLOPT_SEEKFUNCTION, &HttpThread::seekCallback);
    libcurl().easy_setopt (easy, CURLOPT_SEEKDATA, entry);
    libcurl().easy_setopt (easy, CURLOPT_WRITEFUNCTION, &HttpThread::writeCallback);
    libcurl().easy_setopt (easy, CURLOPT_WRITEDATA, entry);
    libcurl().easy_setopt (easy, CURLOPT_HEADERFUNCTION, &HttpThread::headerCallback);
    libcurl().easy_setopt (easy, CURLOPT_HEADERDATA, entry);
    libcurl().easy_setopt (easy, CURLOPT_PRIVATE, entry);
    entry->easyHandle = easy;
    libcurl().multi_add_handle (m_multi, easy);
    return true;
}

bool HttpThread::performTransfers()
{
    int running = 0;
    const auto code = libcurl().multi_perform (m_multi, &running);

    int left = 0;
    while (CURLMsg* message = libcurl().multi_info_read (m_multi, &left))
        if (message->msg == CURLMSG_DONE)
            completeTransfer (message->easy_handle, (int) message->data.result);
    return code == CURLM_CALL_MULTI_PERFORM;
}

void HttpThread::completeTransfer (CURL* easy, int resultCode)
{
    const auto result = (CURLcode) resultCode;
    double totalTime = 0;
    libcurl().easy_getinfo (easy, CURLINFO_TOTAL_TIME, &totalTime);
    long responseCode = 0;
    libcurl().easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &responseCode);

    // 1. Under the lock: the transfer's handle goes; the entry stays queued while its answer is
    //    prepared, so that a cancel meanwhile hands the request to it instead of destroying it.
    QueueEntry* entry = nullptr;
    {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        auto found = std::find_if (m_queue.begin(), m_queue.end(), [easy] (const auto& e) { return e->easyHandle == easy; });
        if (found == m_queue.end())
            return;
        entry = found->get();
        libcurl().multi_remove_handle (m_multi, easy);
        libcurl().easy_cleanup (easy);
        entry->easyHandle = nullptr;
        if (entry->isCancelled())
        {
            // Cancelled after this pass serviced the queue: its canceller has let go of it,
            // so it is destroyed here and never marked done.
            m_queue.erase (found);
            return;
        }
        if (result == CURLE_FILESIZE_EXCEEDED)
            entry->request->overLimit = true;
    }

    // 2. Without the lock: how it went, and the answer prepared.
    auto* request = entry->request;
    bool success = result == CURLE_OK && responseCode >= 200 && responseCode < 300;
    juce::String error;
    try
    {
        LK_LOG (LogInfo, "Request took %f seconds, result = %d (%s)\n", totalTime, (int) result, libcurl().easy_strerror (result));
        if (! success)
            LK_LOG (LogError, "response code %d\n", (int) responseCode);
        if (request->sendCookie)
            storeCookie (*request);
        if (result != CURLE_OK)
        {
            if (request->overLimit)
                error = request->describeOverLimit();
            else if (entry->failure[0] != 0)
                error << "the transfer failed: " << entry->failure;
            else
            {
                error = libcurl().easy_strerror (result);
                if (request->redirects.getRefusal().isNotEmpty())
                    error << ": " << request->redirects.getRefusal();
                else if (request->curlErrorBuffer[0] != 0)
                    error << ": " << juce::String (request->curlErrorBuffer).trim();
            }
        }
        else if (! success)
            error << "HTTP status " << (int) responseCode;
        if (const char* unprepared = request->prepareAnswer())
        {
            success = false;
            error = unprepared;
        }
        if (success)
        {
            // A body its creator's check refuses fails here, as a failed download does; the
            // check ran on this thread, not on the caller's.
            const auto refusal = request->checkBody();
            if (refusal.isNotEmpty())
            {
                success = false;
                error = refusal;
            }
        }
        if (! success && error.isNotEmpty() && ! error.startsWith ("HTTP status"))
        {
            LK_LOG (LogError, "%s failed: %s\n", loggableAddress (request->effectiveUrl).c_str(), error.toRawUTF8());
        }
    }
    catch (...)   // memory running out on the way fails this request alone
    {
        success = false;
        request->dropPreparedAnswer();
        error = transferNotCompleted;
    }

    // 3. Under the lock again: done, unless it was cancelled meanwhile (then it goes here).
    const juce::ScopedLock queueLock (getHttpQueueLock());
    auto found = std::find_if (m_queue.begin(), m_queue.end(), [entry] (const auto& e) { return e.get() == entry; });
    if (found == m_queue.end())
        return;
    const std::unique_ptr<QueueEntry> finished = std::move (*found);
    m_queue.erase (found);
    if (! finished->isCancelled())
        request->finish (success, (int) responseCode, (int) result, error);   // last: the caller may release it now
}

void HttpThread::storeCookie (const HttpRequest& request)
{
    const auto header = request.collectHeader ("Set-Cookie", true);
    if (header.isEmpty())
        return;
    const auto name = header.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = header.fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf (";", false, false).trim();
    m_cookie = (name + "=" + value).toStdString();
}

//==============================================================================
void HttpThread::QueueEntry::noteFailure (const char* what, const char* during) noexcept
{
    if (failure[0] == 0)   // the first reason is the one that counts
        std::snprintf (failure, sizeof (failure), "%s while %s", what, during);
}

// libcurl calls the callbacks from its C code: no exception may leave them. One that is thrown in
// them (a download stream's, memory running out) fails the transfer (the callback answers
// `refused`), and its reason is kept for the request's log line.
template <typename Body>
size_t HttpThread::guardCallback (QueueEntry& entry, const char* during, size_t refused, Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        entry.noteFailure ("memory ran out", during);
    }
    catch (const std::exception& e)
    {
        entry.noteFailure (e.what(), during);
    }
    catch (...)
    {
        entry.noteFailure ("an exception", during);
    }
    return refused;
}

size_t HttpThread::readCallback (char* buffer, size_t size, size_t count, void* data)
{
    auto& entry = *static_cast<QueueEntry*> (data);
    return guardCallback (entry, "the request was sent", CURL_READFUNC_ABORT, [&]() -> size_t {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        if (entry.request == nullptr)
            return 0;
        return entry.request->readBody (buffer, size * count);
    });
}

static_assert (std::is_same_v<curl_off_t, std::int64_t>, "the seek callback takes libcurl's offset type");

int HttpThread::seekCallback (void* data, std::int64_t offset, int origin)
{
    auto& entry = *static_cast<QueueEntry*> (data);
    return (int) guardCallback (entry, "the request was sent again", CURL_SEEKFUNC_FAIL, [&]() -> size_t {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        if (entry.request == nullptr || origin != SEEK_SET || ! entry.request->redirects.takeRewindForRedirect())
            return CURL_SEEKFUNC_CANTSEEK;
        return entry.request->seekBody ((juce::int64) offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    });
}

size_t HttpThread::writeCallback (char* bytes, size_t size, size_t count, void* data)
{
    auto& entry = *static_cast<QueueEntry*> (data);
    return guardCallback (entry, "the answer arrived", 0, [&]() -> size_t {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        // A cancelled request's creator may already have let go of its download stream: its bytes
        // end the transfer instead of reaching that stream.
        if (entry.isCancelled())
            return 0;
        if (entry.request == nullptr)
            return size * count;
        curl_off_t expected = -1;
        if (entry.easyHandle != nullptr)
            libcurl().easy_getinfo (entry.easyHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        return entry.request->appendResponse (bytes, size, count, (juce::int64) expected);
    });
}

size_t HttpThread::headerCallback (char* bytes, size_t size, size_t count, void* data)
{
    auto& entry = *static_cast<QueueEntry*> (data);
    return guardCallback (entry, "the headers arrived", 0, [&]() -> size_t {
        const juce::ScopedLock queueLock (getHttpQueueLock());
        if (entry.request == nullptr || size * count == 0)
            return 0;
        // 0 ends the transfer before libcurl follows a refused redirect.
        return entry.request->appendHeaderBytes (bytes, size * count) ? size * count : 0;
    });
}
} // namespace Linkora

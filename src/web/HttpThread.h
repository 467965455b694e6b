#pragma once

// Linkora::HttpThread: the single "HttpThread" worker that performs every
// queued HttpRequest over one libcurl multi handle.
//
// Threads: any thread may addRequest / cancelRequest and poll a request's flags. The
// queue, every entry, the body and header bytes of queued requests and the read
// position are guarded by the process-wide HTTP queue lock (getHttpQueueLock(),
// app/ProcessLocks.h), taken before a request's own progress lock.
//
// Where it differs from a plain worker loop (see also HttpRequest.h and TlsSettings.h):
//  - Server certificates and host names are verified (libcurl's defaults), with an
//    optional extra CA file (TlsSettings.h). Only http and https are allowed, also on
//    redirects; at most 30 redirects are followed.
//  - libcurl is opened when the first request is queued, not when the worker starts.
//  - While transfers run, a pass waits in curl_multi_poll for at most 50 ms; with an
//    empty queue the worker sleeps until it is woken. addRequest, cancelRequest and stop
//    wake it, so a new request starts at once and running transfers are served as soon
//    as their sockets are ready (libcurl no longer answers CURLM_CALL_MULTI_PERFORM, so a
//    loop that slept on every pass would lag); an idle program is never woken by it.
//  - Every 2xx status counts as success.
//  - When the thread stops, transfers still queued are ended: their handles are cleaned
//    up, cancelled requests destroyed, the others marked done and failed (status 0) so
//    that a poller never waits forever; they stay with their callers. A worker that never
//    ran ends its queue the same way when it is deleted.
//  - stop() never kills the thread (juce::Thread::stopThread would, when its time-out
//    runs out, possibly inside the queue lock): the worker checks threadShouldExit at
//    every step of a pass and is woken, so it ends by itself.
//  - The worker never ends while the program runs. A failure inside one transfer (an
//    exception in a callback, memory running out while an answer arrives or is prepared)
//    fails that request alone, with its log line; no exception unwinds through libcurl's
//    C frames. A pass that fails anyway fails the transfers in flight and the loop goes on.
//  - Without libcurl (it cannot be loaded) every request fails as a transfer that could not
//    be made does (status 0), with its log line that gives the loader's reason; the worker
//    stays, so that it is not ended and started again for each request.
//  - Should the thread still end without stop() (its multi handle cannot be had, or it was
//    told to exit from elsewhere), it logs it and fails its queue, and the next addRequest starts it
//    again: no request waits for a worker that is gone.
//  - A start the system refuses (no thread to be had: an address-space limit, the thread
//    count used up) is logged and fails what is queued; from the first start() on, the next
//    addRequest tries again, whether the worker ended or never got going.
//  - Each answer is prepared (HttpRequest::prepareAnswer) and its body checked (BodyCheck.h)
//    after its transfer, outside the queue lock and before the request is marked done; its
//    entry stays queued meanwhile, so
//    that a cancelRequest from another thread hands the request to the worker instead of
//    destroying it under it.
//
// The polling contract of the resumable web routines needs the number of
// attached devices. The web layer does not depend on the device layer: the device
// manager registers a provider with setDeviceCountProvider (WebPolling.h) and
// pollRequest there implements the contract.

#include "HttpRequest.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef void CURLM;

namespace Linkora
{
class HttpThread : public juce::Thread
{
public:
    /** The worker, created (not started) on first use. */
    static HttpThread* getInstance();
    /** Stops the worker (when running) and deletes it (shutdown, tests). */
    static void deleteInstance();

    /** How long a restart waits for the ended thread's last steps. */
    static constexpr int restartWaitMs = 2000;

    ~HttpThread() override;

    /** Starts the worker (start-up; message thread). False, logged, when no thread could be had:
        the requests queued fail at once, and each later addRequest tries to start it again.
        True when it runs (or already ran). */
    bool start();

    /** Queues the request (once; a request already queued is left as it is). Once the worker
        was started, a worker that is not serving (it ended, or its start failed) is started
        again for it; when that fails too, the request fails before this returns. */
    void addRequest (HttpRequest* request);
    /** The one way to release a sent request (HttpRequestHandle calls it): a queued or
        running one is handed to the worker, which destroys it on its next pass; any other
        is destroyed at once. Null is ignored. */
    static void cancelRequest (std::unique_ptr<HttpRequest> request);

    /** Makes the next prepared transfer start without a cookie (a new device). */
    void resetCookie() noexcept { m_cookieResetPending.store (true); }

    /** Signals the thread to exit, wakes it and waits up to timeoutMs (negative: until
        it ends); true when it stopped. The thread is never killed: when the time runs
        out it still ends on its own within one pass. */
    bool stop (int timeoutMs);

    /** Number of entries in the queue (tests). */
    int getQueueSize() const;

    /** The fault (Platform::InjectedFaults) that makes a pass fail as memory running out
        between the transfers' own steps would: std::bad_alloc where the pass begins. */
    static constexpr const char* failedPassFault = "HttpThread pass";

    void run() override;

private:
    HttpThread();

    /** A queued request. Its creator owns the request until it cancels it; from then on
        the entry does (`cancelled`), so that the request goes with the entry. */
    struct QueueEntry
    {
        explicit QueueEntry (HttpRequest* r) noexcept : request (r) {}

        bool isCancelled() const noexcept { return cancelled != nullptr; }
        /** Keeps why a callback failed: what was thrown, while what (worker only; never allocates). */
        void noteFailure (const char* what, const char* during) noexcept;

        HttpRequest* request;
        std::unique_ptr<HttpRequest> cancelled;
        CURL* easyHandle = nullptr;
        char failure[160] {};
    };

    /** The worker's life: waits for the first request, opens libcurl and runs passes until
        told to exit; returns early when libcurl or its multi handle cannot be had. */
    void serve();
    /** Without libcurl: fails each request as it is queued, each with its log line, until the
        thread is told to exit. */
    void failEveryRequest (const juce::String& reason);
    /** Fails every queued request with `reason`, each with its log line (cancelled ones go). */
    void failQueued (const juce::String& reason);
    /** After a pass failed by an exception: logs it and fails what was in flight. */
    void recoverFromFailedPass (const char* why) noexcept;
    void serviceQueue();
    /** Sets up the entry's transfer; false (the request failed, the entry gone) when it could not. */
    bool startTransfer (size_t index);
    bool performTransfers();
    /** One finished transfer: its answer prepared outside the lock, then marked done. */
    void completeTransfer (CURL* easy, int result);
    /** Fails every queued request with `reason` and removes it (cancelled ones are destroyed). */
    void finishAll (const juce::String& reason);
    void finishAll();
    /** Starts the thread unless it serves: at start() (`queuedOnly` false), and from addRequest
        when it ended without stop() or never got going and requests wait (`queuedOnly`).
        False when the start failed (logged; the queue failed). */
    bool launch (bool queuedOnly);
    /** Removes the entry from the queue (queue lock held), after its transfer handle was
        cleaned up; a cancelled request goes with it. */
    void removeEntry (size_t index);
    CURL* createEasyHandle();
    void storeCookie (const HttpRequest& request);
    /** Wakes the worker: from its poll, or from its wait for the first request. */
    void wake();
    /** Sleeps until a request is queued (true) or the thread is told to exit (false). */
    bool waitForFirstRequest();

    /** Runs a callback's body (see the .cpp); what it throws answers `refused`. */
    template <typename Body>
    static size_t guardCallback (QueueEntry& entry, const char* during, size_t refused, Body&& body) noexcept;
    static size_t readCallback (char* buffer, size_t size, size_t count, void* entry);
    static int seekCallback (void* entry, std::int64_t offset, int origin);
    static size_t writeCallback (char* bytes, size_t size, size_t count, void* entry);
    static size_t headerCallback (char* bytes, size_t size, size_t count, void* entry);

    CURLM* m_multi = nullptr;                    // written under the queue lock
    bool m_serving = false;                      // queue lock: a thread serves (or is starting to)
    bool m_hasRun = false;                       // queue lock: the thread ran once
    bool m_startWanted = false;                  // queue lock: start() was called
    std::atomic<bool> m_stopRequested { false };
    std::mutex m_restartMutex;
    std::atomic<bool> m_cookieResetPending { true };
    std::string m_cookie;                        // worker only
    std::vector<std::unique_ptr<QueueEntry>> m_queue;   // queue lock

    JUCE_DECLARE_NON_COPYABLE (HttpThread)
};
} // namespace Linkora

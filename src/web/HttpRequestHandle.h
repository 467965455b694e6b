#pragma once

// Linkora::HttpRequestHandle: the one owner of an HttpRequest outside the HTTP worker.
//
// A request may be in the worker's queue while its creator still holds it, so it can
// never simply be deleted: a queued or running request must be handed back to the worker,
// which destroys it on its next pass. The handle does that in its destructor, reset and
// move-assignment (HttpThread::cancelRequest), so that no caller writes a release by hand
// and none can forget one on an early return or an exception.
//
// Threads: a handle belongs to one thread at a time; releasing it is safe from any thread
// (the worker's queue lock is taken), also from the worker itself (a download stream).

#include "HttpRequest.h"

#include <memory>
#include <utility>

namespace Linkora
{
class HttpRequestHandle
{
public:
    /** No request. */
    HttpRequestHandle() noexcept = default;
    HttpRequestHandle (std::nullptr_t) noexcept {}
    /** Takes over a request that is not sent yet, or one sent by its previous owner. */
    explicit HttpRequestHandle (std::unique_ptr<HttpRequest> request) noexcept : m_request (request.release()) {}

    /** A new request (the HttpRequest constructor's arguments). */
    template <typename... Args>
    static HttpRequestHandle make (Args&&... args)
    {
        return HttpRequestHandle (std::make_unique<HttpRequest> (std::forward<Args> (args)...));
    }

    ~HttpRequestHandle() { reset(); }

    HttpRequestHandle (HttpRequestHandle&& other) noexcept : m_request (std::exchange (other.m_request, nullptr)) {}
    HttpRequestHandle& operator= (HttpRequestHandle&& other) noexcept;

    HttpRequestHandle (const HttpRequestHandle&) = delete;
    HttpRequestHandle& operator= (const HttpRequestHandle&) = delete;

    /** Releases the request through the worker (see the header comment); then holds none. */
    void reset() noexcept;

    HttpRequest* get() const noexcept { return m_request; }
    HttpRequest* operator->() const noexcept { return m_request; }
    HttpRequest& operator*() const noexcept { return *m_request; }
    explicit operator bool() const noexcept { return m_request != nullptr; }

private:
    HttpRequest* m_request = nullptr;
};
} // namespace Linkora

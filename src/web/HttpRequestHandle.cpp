#include "HttpRequestHandle.h"

#include "HttpThread.h"

namespace Linkora
{
HttpRequestHandle& HttpRequestHandle::operator= (HttpRequestHandle&& other) noexcept
{
    if (this != &other)
    {
        reset();
        m_request = std::exchange (other.m_request, nullptr);
    }
    return *this;
}

void HttpRequestHandle::reset() noexcept
{
    // Cleared before the release: a download stream that the worker calls while the
    // request goes must not find it here again.
    if (auto* request = std::exchange (m_request, nullptr))
        HttpThread::cancelRequest (std::unique_ptr<HttpRequest> (request));
}
} // namespace Linkora

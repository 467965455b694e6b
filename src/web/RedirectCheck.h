#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>

namespace Linkora
{
//==============================================================================
/**
    Judges each redirect of one transfer before libcurl follows it, from the header lines
    as they arrive: a transfer whose first address passes the runnable-source rule
    (RunnableSource::mayCarryRunnable: HTTPS, or plain HTTP to this machine) may be sent on
    only to addresses that pass it too. libcurl's redirect protocols see only the scheme, so a
    plain-HTTP request to this machine could otherwise be sent on to any plain-HTTP host.
    A transfer that carries a credential or a body is sent on only within its origin (scheme,
    host and port): libcurl would send its headers and body again to wherever it is pointed.

    Worker thread only (the header callback), like the transfer it watches.
*/
class RedirectCheck
{
public:
    /** Starts over for a transfer that begins at `firstUrl`; `keepOrigin` for one that must
        not leave that URL's origin. */
    void begin (const std::string& firstUrl, bool keepOrigin);

    /** Takes one header line as libcurl hands it over. False when it is the Location of a
        redirect that the rule refuses: the transfer must then end before libcurl follows. */
    bool takeHeaderLine (const char* data, size_t bytes);

    /** True once for each redirect taken that libcurl is about to follow: only then may a
        request's body be sent again from its start. libcurl also sends a request again on its
        own when a reused connection dies before an answer, and a body that may have reached the
        service must not go twice (the failed transfer is told instead). */
    bool takeRewindForRedirect() noexcept { return std::exchange (m_redirectTaken, false); }

    /** Why the last transfer was stopped at a redirect; "" when it was not. */
    const juce::String& getRefusal() const noexcept { return m_refusal; }

private:
    /** The absolute address a Location value names, read against the current address; "" when
        it does not parse. */
    juce::String resolve (const juce::String& location) const;

    juce::String m_currentUrl, m_refusal;
    int m_status = 0;
    bool m_ruleApplies = false, m_keepOrigin = false, m_redirectTaken = false;
};
} // namespace Linkora

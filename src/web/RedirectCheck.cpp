#include "RedirectCheck.h"

#include "HttpSettings.h"
#include "RunnableSource.h"
#include "core/CurlLibrary.h"
#include "core/Log.h"
#include "platform/OutsideText.h"

#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "RedirectCheck";

namespace
{
struct UrlDeleter
{
    void operator() (CURLU* url) const { libcurl().url_cleanup (url); }
};

// The flags libcurl itself reads a Location with, so that the address judged is the one it follows.
constexpr unsigned int locationFlags = CURLU_URLENCODE | CURLU_ALLOW_SPACE;
} // namespace

void RedirectCheck::begin (const std::string& firstUrl, bool keepOrigin)
{
    m_currentUrl = textFromOutside (firstUrl);
    m_refusal = {};
    m_status = 0;
    m_redirectTaken = false;
    m_ruleApplies = RunnableSource::mayCarryRunnable (m_currentUrl);
    m_keepOrigin = keepOrigin;
}

juce::String RedirectCheck::resolve (const juce::String& location) const
{
    std::unique_ptr<CURLU, UrlDeleter> parsed (libcurl().url());
    if (parsed == nullptr
        || libcurl().url_set (parsed.get(), CURLUPART_URL, m_currentUrl.toRawUTF8(), locationFlags) != CURLUE_OK
        || libcurl().url_set (parsed.get(), CURLUPART_URL, location.toRawUTF8(), locationFlags) != CURLUE_OK)
        return {};
    char* text = nullptr;
    if (libcurl().url_get (parsed.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    const auto absolute = textFromOutside (text);
    libcurl().free (text);
    return absolute;
}

bool RedirectCheck::takeHeaderLine (const char* data, size_t bytes)
{
    const auto line = textFromOutside (std::string (data, bytes)).trim();
    // Each answer of the chain starts with its status line; only a 3xx answer is followed.
    if (line.startsWith ("HTTP/"))
    {
        m_status = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
        return true;
    }
    if (m_status < 300 || m_status > 399 || ! line.startsWithIgnoreCase ("location:"))
        return true;

    const auto target = resolve (line.fromFirstOccurrenceOf (":", false, false).trim());
    if (m_ruleApplies && (target.isEmpty() || ! RunnableSource::mayCarryRunnable (target)))
    {
        // Neither address goes into the log: their paths and queries may hold a token.
        m_refusal = "redirect refused: a transfer from HTTPS or from this machine may only go on to "
                    "HTTPS or to this machine";
        LK_LOG (LogError, "%s\n", m_refusal.toRawUTF8());
        return false;
    }
    if (m_keepOrigin)
    {
        const auto from = HttpSettings::getUrlOrigin (m_currentUrl);
        const auto to = HttpSettings::getUrlOrigin (target);
        if (to.isEmpty() || to != from)
        {
            // Origins only: a path or query may hold a token.
            m_refusal = "redirect refused: a request that carries a credential or a body may not leave " + from + " for "
                        + (to.isEmpty() ? juce::String ("an address that does not parse") : to);
            LK_LOG (LogError, "%s\n", m_refusal.toRawUTF8());
            return false;
        }
    }
    if (target.isNotEmpty())
        m_currentUrl = target;
    m_redirectTaken = true;
    return true;
}
} // namespace Linkora

#include "HttpRequest.h"

#include "HttpSettings.h"
#include "HttpThread.h"
#include "core/CurlLibrary.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/LogSecrets.h"
#include "core/OutsideJson.h"
#include "core/OutsideXml.h"
#include "platform/OutsideText.h"
#include "core/ProcessLocks.h"
#include "core/TimeHelpers.h"

#include <cstring>
#include <new>

namespace Linkora
{
static constexpr const char* kLogSource = "HttpRequest";
/** The most header bytes kept of one transfer, redirects included: real answers send a few
    hundred bytes of headers, and libcurl refuses more than a few hundred KB per answer. */
static constexpr size_t maxHeaderBytes = 1024 * 1024;

namespace
{
const char hexDigits[] = "0123456789abcdef";

bool isHex (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUnreserved (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || c == '.' || c == '~';
}

std::string toStd (const juce::String& s) { return std::string (s.toRawUTF8()); }

int hexValue (char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

/** Undoes "%XX" escapes (and nothing else: "+" stays). */
juce::String percentDecode (const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && isHex (text[i + 1]) && isHex (text[i + 2]))
        {
            out += (char) (hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return textFromOutside (out);
}

/** Drops CR, LF and NUL: a header entry is one line. */
std::string oneLine (const juce::String& s)
{
    std::string out;
    for (const char* p = s.toRawUTF8(); *p != 0; ++p)
        if (*p != '\r' && *p != '\n')
            out += *p;
    return out;
}

bool startsWithIgnoreCase (const char* text, const std::string& prefix)
{
    return strncasecmp (text, prefix.c_str(), prefix.size()) == 0;
}

/** Percent-encodes every byte that `keep` does not keep; "%XX" escapes stay as they are. */
template <typename Keep>
std::string encode (const std::string& text, Keep keep)
{
    std::string out;
    out.reserve (text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = (unsigned char) text[i];
        if (c == '%' && i + 2 < text.size() && isHex (text[i + 1]) && isHex (text[i + 2]))
            out += (char) c;
        else if (keep (c))
            out += (char) c;
        else
        {
            out += '%';
            out += hexDigits[c >> 4];
            out += hexDigits[c & 15];
        }
    }
    return out;
}
} // namespace

//==============================================================================
std::string HttpRequest::urlEncode (const std::string& text)
{
    return encode (text, [] (unsigned char c) { return isUnreserved (c) || (c != 0 && std::strchr (";/?:@=#&[]", c) != nullptr); });
}

std::string HttpRequest::encodeComponent (const std::string& text)
{
    return encode (text, [] (unsigned char c) { return isUnreserved (c); });
}

HttpRequest::HttpRequest (const juce::String& urlText, const HttpMethod& m, bool cookie, juce::OutputStream* downloadStream)
    : method (&m), sendCookie (cookie), url (urlEncode (toStd (urlText))), download (downloadStream),
      bodyLimit (downloadStream != nullptr ? BodyLimits::download : BodyLimits::answer)
{
}

HttpRequest::~HttpRequest()
{
    // Only the worker makes these, with libcurl loaded; a request that never reached it holds
    // nothing of libcurl's (and libcurl may not be loaded at all).
    if (headerList != nullptr)
        libcurl().slist_free_all (headerList);
    if (form != nullptr)
        libcurl().mime_free (form);
}

//==============================================================================
void HttpRequest::setEntry (std::vector<std::string>& list, const std::string& prefix, const std::string& entry)
{
    for (auto& item : list)
    {
        if (startsWithIgnoreCase (item.c_str(), prefix))
        {
            item = entry;
            return;
        }
    }
    list.push_back (entry);
}

juce::StringArray HttpRequest::listEntries (const std::vector<std::string>& list)
{
    juce::StringArray out;
    for (const auto& item : list)
        out.add (textFromOutside (item));
    return out;
}

juce::StringArray HttpRequest::getHeaderEntries() const { return listEntries (headers); }
juce::StringArray HttpRequest::getParamEntries() const { return listEntries (params); }

void HttpRequest::setHeader (const juce::String& name, const juce::String& value)
{
    const auto n = oneLine (name);
    // The member calls carry the PIN (and a credential may travel) as a header.
    if (LogSecrets::isCredentialHeader (name.toStdString()))
        LogSecrets::note (value.toStdString());
    setEntry (headers, n + ": ", n + ": " + oneLine (value));
}

void HttpRequest::setParam (const juce::String& name, const juce::String& value)
{
    const auto n = encodeComponent (toStd (name));
    setEntry (params, n + "=", n + "=" + encodeComponent (toStd (value)));
}

void HttpRequest::setPinBody (const juce::String& value)
{
    pinBody = "pin=" + toStd (value);
    hasPinBody = true;
}

void HttpRequest::setCredentials (const juce::String& u, const juce::String& p)
{
    user = toStd (u);
    password = toStd (p);
    hasUserPassword = true;
}

void HttpRequest::setPayload (const char* text)
{
    if (text == nullptr)
        return;
    const auto length = std::strlen (text);
    payload.append (text, length);
    if (length < 10000)
        LK_LOG (LogDebug, "%s: Payload is [%s]\n", "Linkora::HttpRequest::setPayload", text);
    else
        LK_LOG (LogDebug, "%s: Payload is bigger (%d) than the log buffer (10k)!\n", "Linkora::HttpRequest::setPayload",
                (int) length);
}

void HttpRequest::appendPayload (const void* data, size_t size)
{
    if (data != nullptr && size > 0)
        payload.append (data, size);
}

void HttpRequest::addRunXmlPart (const juce::String& text)
{
    Part part { "runXML", "runXML.txt", "text/plain", {} };
    part.content.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    parts.push_back (std::move (part));
}

void HttpRequest::addMetadataPart (const juce::String& text)
{
    Part part { "metadata", "metadata.txt", "text/plain", {} };
    part.content.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    parts.push_back (std::move (part));
}

void HttpRequest::addBinaryPart (const void* data, size_t size, const juce::String& name)
{
    Part part { toStd (name), toStd (name) + ".bin", "application/octet-stream", {} };
    if (data != nullptr && size > 0)
        part.content.append (data, size);
    parts.push_back (std::move (part));
}

//==============================================================================
void HttpRequest::send()
{
    if (startsWithIgnoreCase (url.c_str(), "file:"))
    {
        LK_LOG (LogDebug, "%s %s\n", method->getName(), url.c_str());
        const auto localPath = getLocalPath();
        if (localPath.isEmpty())
        {
            LK_LOG (LogError, "file: URL refused, it leaves the data folder\n");
            finish (false, 404, CURLE_REMOTE_ACCESS_DENIED, "file: URL refused: a \"..\" segment would leave the data folder");
            return;
        }
        const juce::File file (localPath);
        bool whole = false;
        if (auto in = file.createInputStream())
        {
            const auto expected = in->getTotalLength();
            if (expected > bodyLimit.bytes)
            {
                overLimit = true;
                const auto why = describeOverLimit();
                LK_LOG (LogError, "file: URL refused: %s\n", why.toRawUTF8());
                finish (false, 404, CURLE_FILESIZE_EXCEEDED, why);
                return;
            }
            const auto got = in->readIntoMemoryBlock (responseBody);
            whole = expected >= 0 && (juce::int64) got == expected;
        }
        const char* unprepared = whole ? prepareAnswer() : nullptr;
        if (whole && unprepared == nullptr)
        {
            juce::String refusal;
            try
            {
                refusal = checkBody();
            }
            catch (...)
            {
                refusal = "the answer could not be checked";
            }
            if (refusal.isEmpty())
                finish (true, 200, CURLE_OK, {});
            else
            {
                LK_LOG (LogError, "file: URL refused: %s\n", refusal.toRawUTF8());
                finish (false, 404, CURLE_FILE_COULDNT_READ_FILE, refusal);
            }
        }
        else
            finish (false, 404, CURLE_FILE_COULDNT_READ_FILE, unprepared != nullptr ? juce::String (unprepared) : "cannot read " + file.getFullPathName());
        return;
    }
    HttpThread::getInstance()->addRequest (this);
}

void HttpRequest::finish (bool success, int httpStatus, int curlCode, const juce::String& text)
{
    errorText = text;
    status.store (httpStatus, std::memory_order_release);
    curlResult.store (curlCode, std::memory_order_release);
    failed.store (! success, std::memory_order_release);
    done.store (true, std::memory_order_release);
}

juce::String HttpRequest::getErrorText() const
{
    return isDone() ? errorText : juce::String();
}

//==============================================================================
bool HttpRequest::configureHandle (CURL* easy)
{
    // 1. url plus the parameters (already encoded by setParam).
    effectiveUrl = url;
    for (const auto& param : params)
    {
        effectiveUrl += (effectiveUrl.find ('?') == std::string::npos) ? "?" : "&";
        effectiveUrl += param;
    }

    // 2.
    libcurl().easy_setopt (easy, CURLOPT_URL, effectiveUrl.c_str());
    libcurl().easy_setopt (easy, CURLOPT_TIMEOUT, 140L);
    // An answer that declares a body past the limit is refused before its first byte; one that
    // declares none is stopped by the write callback (appendResponse).
    libcurl().easy_setopt (easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) bodyLimit.bytes);
    if (headerList != nullptr)
        libcurl().slist_free_all (headerList);
    headerList = nullptr;
    for (const auto& header : headers)
    {
        auto* grown = libcurl().slist_append (headerList, header.c_str());
        if (grown == nullptr)
            return false;   // the list so far goes with the request
        headerList = grown;
    }
    libcurl().easy_setopt (easy, CURLOPT_HTTPHEADER, headerList);
    libcurl().easy_setopt (easy, CURLOPT_ERRORBUFFER, curlErrorBuffer);
    // A redirect may keep or raise the protection the request began with, never drop it:
    // what was asked for over HTTPS is never fetched over plain HTTP.
    const bool secure = juce::String (effectiveUrl).trimStart().startsWithIgnoreCase ("https:");
    libcurl().easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // The scheme is not enough: plain HTTP to this machine must not be sent on to another host,
    // and what the request carries must not reach another origin.
    redirects.begin (effectiveUrl, carriesCredentialOrBody());

    // 3. Basic credentials (curl does not resend them to another host on a redirect).
    if (hasUserPassword)
    {
        libcurl().easy_setopt (easy, CURLOPT_HTTPAUTH, (long) CURLAUTH_BASIC);
        libcurl().easy_setopt (easy, CURLOPT_USERNAME, user.c_str());
        libcurl().easy_setopt (easy, CURLOPT_PASSWORD, password.c_str());
    }

    // 4. and 5. Method and body.
    uploadSource = nullptr;
    payloadReadPosition = 0;
    if (*method == HttpMethod::POST)
    {
        libcurl().easy_setopt (easy, CURLOPT_POST, 1L);
        if (hasPinBody)
        {
            libcurl().easy_setopt (easy, CURLOPT_POSTFIELDSIZE, -1L);
            libcurl().easy_setopt (easy, CURLOPT_POSTFIELDS, pinBody.c_str());
        }
        else if (payload.getSize() > 0)
        {
            libcurl().easy_setopt (easy, CURLOPT_POSTFIELDS, (const char*) nullptr);
            libcurl().easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) payload.getSize());
            uploadSource = &payload;
        }
        else if (! parts.empty())
        {
            if (form == nullptr)
            {
                form = libcurl().mime_init (easy);
                if (form == nullptr)
                    return false;
                for (auto& part : parts)
                {
                    auto* mimePart = libcurl().mime_addpart (form);
                    if (mimePart == nullptr)
                        return false;
                    libcurl().mime_name (mimePart, part.name.c_str());
                    libcurl().mime_data (mimePart, (const char*) part.content.getData(), part.content.getSize());
                    libcurl().mime_filename (mimePart, part.fileName.c_str());
                    if (! part.contentType.empty())
                        libcurl().mime_type (mimePart, part.contentType.c_str());
                }
            }
            libcurl().easy_setopt (easy, CURLOPT_MIMEPOST, form);
        }
        else
        {
            libcurl().easy_setopt (easy, CURLOPT_POSTFIELDS, (const char*) nullptr);
            libcurl().easy_setopt (easy, CURLOPT_POSTFIELDSIZE, 0L);
        }
    }
    else if (*method == HttpMethod::GET)
    {
        libcurl().easy_setopt (easy, CURLOPT_HTTPGET, 1L);
    }
    else if (*method == HttpMethod::HEAD)
    {
        libcurl().easy_setopt (easy, CURLOPT_NOBODY, 1L);
        libcurl().easy_setopt (easy, CURLOPT_UPLOAD, 0L);
    }
    else // PUT
    {
        libcurl().easy_setopt (easy, CURLOPT_UPLOAD, 1L);
        if (hasPinBody)
        {
            pinUpload.replaceAll (pinBody.data(), pinBody.size());
            uploadSource = &pinUpload;
        }
        else
            uploadSource = &payload;
        // Multipart parts are sent only on POST (a PUT form is not used by the program).
        libcurl().easy_setopt (easy, CURLOPT_INFILESIZE_LARGE, (curl_off_t) uploadSource->getSize());
    }

    // 6. Proxy: this program's discovery only, never libcurl's own reading of the
    //    environment ("" disables that).
    ProxyChoice proxy;
    const auto baseUrl = textFromOutside (url).upToFirstOccurrenceOf ("?", false, false);
    if (HttpSettings::getProxyForUrl (baseUrl, proxy))
    {
        proxyHost = toStd (proxy.host);
        const auto curlProxy = toStd (proxy.getCurlProxy());
        libcurl().easy_setopt (easy, CURLOPT_PROXY, curlProxy.c_str());
        libcurl().easy_setopt (easy, CURLOPT_PROXYPORT, (long) proxy.port);
        // The bypass list was applied above; this machine is named again for the redirects,
        // which libcurl sends through the same proxy.
        libcurl().easy_setopt (easy, CURLOPT_NOPROXY, HttpSettings::loopbackBypass);
        if (proxy.hasCredentials)
        {
            proxyCredentials = toStd (proxy.user);
            libcurl().easy_setopt (easy, CURLOPT_PROXYUSERNAME, proxyCredentials.c_str());
            libcurl().easy_setopt (easy, CURLOPT_PROXYPASSWORD, proxy.password.toRawUTF8());
        }
        LK_LOG (LogDebug, "proxy set to '%s', port %d\n", proxyHost.c_str(), (int) proxy.port);
    }
    else
    {
        proxyHost.clear();
        libcurl().easy_setopt (easy, CURLOPT_PROXY, "");
    }

    // 7.
    LK_LOG (LogDebug, "%s %s\n", method->getName(), effectiveUrl.c_str());
    return true;
}

bool HttpRequest::carriesCredentialOrBody() const
{
    if (hasUserPassword || hasPinBody || payload.getSize() > 0 || ! parts.empty())
        return true;
    for (const auto& header : headers)
        if (LogSecrets::isCredentialHeader (header.substr (0, header.find (':'))))
            return true;
    return LogSecrets::holdsSecret (effectiveUrl);
}

size_t HttpRequest::readBody (char* buffer, size_t maxBytes)
{
    if (uploadSource == nullptr || payloadReadPosition >= uploadSource->getSize())
        return 0;
    const auto n = juce::jmin (maxBytes, uploadSource->getSize() - payloadReadPosition);
    std::memcpy (buffer, (const char*) uploadSource->getData() + payloadReadPosition, n);
    payloadReadPosition += n;
    return n;
}

bool HttpRequest::seekBody (juce::int64 offset)
{
    if (uploadSource == nullptr || offset < 0 || (juce::uint64) offset > uploadSource->getSize())
        return false;
    payloadReadPosition = (size_t) offset;
    return true;
}

size_t HttpRequest::appendResponse (const char* data, size_t size, size_t count, juce::int64 expectedTotal)
{
    const auto bytes = size * count;
    if ((juce::int64) bytes > bodyLimit.bytes - bodyBytes)
    {
        // Past the limit the transfer ends (libcurl's write error), and what came is let go:
        // an answer without end costs no more than its limit.
        overLimit = true;
        responseBody.reset();
        return 0;
    }
    bodyBytes += (juce::int64) bytes;
    juce::int64 received;
    if (download != nullptr)
    {
        // A stream that refuses the bytes (a full disk) ends the transfer as failed
        // (libcurl's write error), rather than leaving a truncated file that passes for whole.
        if (bytes > 0 && ! download->write (data, bytes))
            return 0;
        received = download->getPosition();
    }
    else
    {
        responseBody.append (data, bytes);
        received = (juce::int64) responseBody.getSize();
    }
    const juce::ScopedLock progressLock (lock);
    bytesReceived = (int) juce::jmin (received, (juce::int64) std::numeric_limits<int>::max());
    bytesExpected = (int) juce::jlimit ((juce::int64) -1, (juce::int64) std::numeric_limits<int>::max(), expectedTotal);
    return bytes;
}

bool HttpRequest::appendHeaderBytes (const char* data, size_t bytes)
{
    if (bytes > maxHeaderBytes - juce::jmin (maxHeaderBytes, responseHeaders.getSize()))
        return false;
    responseHeaders.append (data, bytes);
    return redirects.takeHeaderLine (data, bytes);
}

void HttpRequest::getProgress (int& received, int& expected) const
{
    const juce::ScopedLock progressLock (lock);
    received = bytesReceived;
    expected = bytesExpected;
}

//==============================================================================
juce::int64 HttpRequest::getResponseSize() const
{
    return download != nullptr ? download->getPosition() : (juce::int64) responseBody.getSize();
}

juce::String HttpRequest::getResponseText() const
{
    return responseText;
}

juce::String HttpRequest::getResponseTextForLog() const
{
    // The text has no more characters than the body has bytes: a short body is shown whole
    // without counting the characters of a long one.
    if (responseBody.getSize() <= (size_t) loggedAnswerLength)
        return responseText;
    return responseText.substring (0, loggedAnswerLength) + "... (" + juce::String ((juce::int64) responseBody.getSize()) + " bytes)";
}

std::unique_ptr<juce::XmlElement> HttpRequest::takeResponseXml()
{
    return std::move (responseXml);
}

const char* HttpRequest::prepareAnswer() noexcept
{
    // A body that went to the creator's stream is the creator's to read.
    if (download != nullptr || answerForm == AnswerForm::bytes)
        return nullptr;
    try
    {
        responseText = textFromOutside ((const char*) responseBody.getData(), responseBody.getSize());
        if (answerForm == AnswerForm::xml)
            responseXml = parseOutsideXml (responseText);
        else if (answerForm == AnswerForm::json)
            responseJsonParsed = parseOutsideJson (responseText, responseJson);
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        dropPreparedAnswer();
        return "memory ran out while the answer was prepared";
    }
    catch (...)
    {
        dropPreparedAnswer();
        return "the answer could not be prepared";
    }
}

juce::String HttpRequest::checkBody()
{
    return bodyCheck != nullptr ? bodyCheck->check (responseBody) : juce::String();
}

void HttpRequest::dropPreparedAnswer() noexcept
{
    responseText = juce::String();
    responseXml.reset();
    responseJson = Json::Value();
    responseJsonParsed = false;
}

juce::String HttpRequest::describeOverLimit() const
{
    return "the answer is larger than " + juce::String (bodyLimit.bytes) + " bytes, its limit for " + juce::String (bodyLimit.what);
}

juce::String HttpRequest::getRawResponseHeaders() const
{
    return textFromOutside ((const char*) responseHeaders.getData(), responseHeaders.getSize());
}

juce::String HttpRequest::collectHeader (const juce::String& name, bool wholeChain) const
{
    juce::StringArray lines;
    lines.addTokens (getRawResponseHeaders(), "\r\n", "");
    lines.trim();
    lines.removeEmptyStrings();

    int first = 0;
    if (! wholeChain)
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith ("HTTP/"))
                first = i;   // the final answer's status line

    juce::String result;
    for (int i = first; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        if (! line.startsWithIgnoreCase (name))
            continue;
        auto rest = line.substring (name.length()).trimStart();
        if (! rest.startsWith (":"))
            continue;   // another header whose name merely begins with `name`
        rest = rest.substring (1).trimStart();
        if (result.isNotEmpty())
            result << ", ";
        result << rest;
    }
    return result;
}

juce::String HttpRequest::getResponseHeader (const juce::String& name) const
{
    return collectHeader (name, false);
}

juce::String HttpRequest::getLocalPath() const
{
    std::string rest = url;
    if (startsWithIgnoreCase (rest.c_str(), "file:"))
        rest = rest.substr (5);
    // The stored URL is percent-encoded; the file name is not. The check runs on the
    // decoded text, so "%2e%2e" and "..%2f" are caught as well as "../".
    const auto relative = percentDecode (rest);
    juce::StringArray segments;
    segments.addTokens (relative, "/\\", "");
    if (segments.contains (".."))
        return {};
    return getAppDataDirectory() + relative;
}

juce::Time HttpRequest::getLastModified() const
{
    if (startsWithIgnoreCase (url.c_str(), "file:"))
    {
        const auto created = juce::File (getLocalPath()).getCreationTime().toMilliseconds();
        return juce::Time ((created / 1000) * 1000);
    }
    return juce::Time (parseHttpDate (getResponseHeader ("Last-Modified")));
}
} // namespace Linkora

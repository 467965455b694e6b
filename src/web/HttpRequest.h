#pragma once

// Linkora::HttpRequest: the one object through which every HTTP(S) call of
// the program is made. The creator fills it, calls send() and polls isDone() (or the
// `done` flag); it is held by an HttpRequestHandle, which releases it through the worker
// (HttpThread::cancelRequest), never by a plain delete once it was sent.
//
// Deliberate choices for safety and correctness:
//  - urlEncode keeps an existing "%XX" escape as it is: text that is already
//    percent-encoded is not encoded a second time.
//  - setParam percent-encodes the parameter name and value (every byte but A-Z a-z 0-9
//    - _ . ~ and existing "%XX" escapes), so a value holding "&", "=", "#", "+" or a
//    space cannot break the query string.
//  - setHeader refuses CR and LF in a name or value (they are dropped), so a value from
//    the catalogue or a server answer cannot inject header lines.
//  - User name and password are handed to libcurl separately, so a user name holding
//    ":" stays intact (same Authorization header on the wire).
//  - Multipart parts use libcurl's mime API (curl_formadd is deprecated); the parts go
//    on the wire as before: name, file name (<name>.txt / .bin), content type when given.
//  - PUT uses CURLOPT_UPLOAD (CURLOPT_PUT is deprecated) with the body's exact size
//    (CURLOPT_INFILESIZE_LARGE), so a PUT body is sent with Content-Length, and a PUT
//    with a pin body sends that body (libcurl ignores POSTFIELDS on an upload).
//  - getResponseHeader matches a header name exactly (the name, optional blanks, ":"),
//    not any header whose name merely begins with it, and reads only the headers of the
//    final answer of a redirect chain. The cookie rule still scans the whole chain.
//  - A request that carries a credential or a body follows a redirect only within its origin
//    (scheme, host and port); one to another origin fails the transfer (RedirectCheck).
//  - `failed` is clear for every 2xx status (201 and 204 included), not only 200.
//  - A "file:" URL whose path holds a ".." segment (also percent-encoded) is refused:
//    it fails at once (status 404) and reads nothing outside the data folder.
//  - On failure the request carries libcurl's result code and error text
//    (getCurlResult, getErrorText), e.g. a refused server certificate.
//  - Every request has a byte limit for its body (BodyLimit.h), checked as the bytes
//    arrive: a body past it ends the transfer as failed, its bytes dropped.
//  - The worker prepares the answer before it marks the request done, on its own thread:
//    the body as text and, when its creator asks (setAnswerForm), parsed as XML or JSON.
//    The callers, most of them on the message thread, only read what was prepared.
//  - A creator that needs more of a body (an archive unpacked, a digest) gives the request a
//    BodyCheck, which the worker runs there too, after a successful transfer; a body that the
//    check refuses fails the request as a failed download does.

#include "BodyCheck.h"
#include "BodyLimit.h"
#include "HttpMethod.h"
#include "RedirectCheck.h"
#include "platform/OutsideText.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>
#include <vector>

typedef void CURL;
struct curl_slist;
struct curl_mime;

namespace Linkora
{
class HttpThread;

/** What the worker makes of a finished body before the request is done. */
enum class AnswerForm
{
    bytes,   // the body only (firmware, archives)
    text,    // and the body as text (getResponseText)
    xml,     // and the text parsed as XML (takeResponseXml)
    json     // and the text parsed as JSON (getResponseJson)
};

class HttpRequest
{
public:
    HttpRequest (const juce::String& url, const HttpMethod& method, bool sendCookie, juce::OutputStream* download = nullptr);
    ~HttpRequest();

    //==============================================================================
    // Setters: on the creating thread, before send().
    void setHeader (const juce::String& name, const juce::String& value);
    void setParam (const juce::String& name, const juce::String& value);
    void setPinBody (const juce::String& value);
    void setCredentials (const juce::String& user, const juce::String& password);
    /** Appends the text's UTF-8 bytes to the payload. */
    void setPayload (const char* text);
    void setPayload (const juce::String& text) { setPayload (text.toRawUTF8()); }
    /** Appends raw bytes to the payload (binary uploads). */
    void appendPayload (const void* data, size_t size);

    void addRunXmlPart (const juce::String& text);
    void addMetadataPart (const juce::String& text);
    void addBinaryPart (const void* data, size_t size, const juce::String& name);

    /** The most bytes the body may have: a transfer whose body passes it, or whose answer
        declares a length past it, fails at once. BodyLimits::answer (in memory) or
        BodyLimits::download (to a stream) unless set. */
    void setBodyLimit (const BodyLimit& limit) noexcept { bodyLimit = limit; }
    const BodyLimit& getBodyLimit() const noexcept { return bodyLimit; }
    /** What the worker prepares from the body (AnswerForm::text unless set). */
    void setAnswerForm (AnswerForm wanted) noexcept { answerForm = wanted; }
    /** Work on the whole body in memory that the worker does before the request is done
        (BodyCheck.h); the request owns it. */
    void setBodyCheck (std::unique_ptr<BodyCheck> check) noexcept { bodyCheck = std::move (check); }

    /** "file:" URLs are served at once from the data folder; others go to the worker. */
    void send();

    //==============================================================================
    // Results: read after isDone().
    bool isDone() const noexcept { return done.load (std::memory_order_acquire); }
    /** done and failed both set. */
    bool hasFailed() const noexcept { return isDone() && failed.load (std::memory_order_acquire); }
    int getStatus() const noexcept { return status.load (std::memory_order_acquire); }
    /** The transfer itself failed (no connection, a reset, an answer cut short, stalled or past
        its limit, a refused redirect): the status and bytes that came are no whole answer. */
    bool hasTransferFailed() const noexcept { return isDone() && getCurlResult() != 0; }

    /** libcurl's result code of the finished transfer (0 = CURLE_OK; -1 before). */
    int getCurlResult() const noexcept { return curlResult.load (std::memory_order_acquire); }
    /** A readable reason for a failed transfer ("" when it succeeded). */
    juce::String getErrorText() const;

    /** The body passed its limit; the transfer failed for it and its bytes were dropped. */
    bool exceededBodyLimit() const noexcept { return isDone() && overLimit; }

    juce::int64 getResponseSize() const;
    /** The body as text, as the worker prepared it ("" for AnswerForm::bytes). */
    juce::String getResponseText() const;
    /** The same text for a log line: at most loggedAnswerLength characters, and when it is
        longer, its length. */
    juce::String getResponseTextForLog() const;
    const juce::MemoryBlock& getResponseBody() const noexcept { return responseBody; }
    /** AnswerForm::xml: the top element the worker parsed, handed over to the first caller;
        none when the body did not parse (or was taken already). */
    std::unique_ptr<juce::XmlElement> takeResponseXml();
    /** AnswerForm::json: the body parsed as JSON; null when it did not parse. */
    const Json::Value& getResponseJson() const noexcept { return responseJson; }
    bool hasResponseJson() const noexcept { return responseJsonParsed; }
    /** The check given with setBodyCheck, to read its results after isDone(); null when there
        is none of that kind. */
    template <typename Check>
    Check* getBodyCheck() const noexcept
    {
        return dynamic_cast<Check*> (bodyCheck.get());
    }
    /** Values of every header of that name in the final answer, joined with ", ". */
    juce::String getResponseHeader (const juce::String& name) const;
    /** Every header line received (all answers of a redirect chain), as received. */
    juce::String getRawResponseHeaders() const;
    /** "file:" URLs: the file's creation time; else the Last-Modified header. */
    juce::Time getLastModified() const;
    /** Data folder + the URL without its leading "file:" (percent-decoded); "" when
        the rest holds a ".." segment, which would leave the data folder. */
    juce::String getLocalPath() const;

    /** Progress of the body (received, expected; expected -1 when unknown). */
    void getProgress (int& received, int& expected) const;

    const HttpMethod& getMethod() const noexcept { return *method; }
    bool getSendCookie() const noexcept { return sendCookie; }
    const std::string& getUrl() const noexcept { return url; }
    /** url plus the query string, as last configured. */
    const std::string& getEffectiveUrl() const noexcept { return effectiveUrl; }
    /** The proxy host chosen for the last configuration ("" for none). */
    const std::string& getProxyHost() const noexcept { return proxyHost; }
    /** The header entries ("Name: value"), in order. */
    juce::StringArray getHeaderEntries() const;
    /** The parameter entries ("name=value", encoded), in order. */
    juce::StringArray getParamEntries() const;
    bool hasCredentials() const noexcept { return hasUserPassword; }
    juce::String getCredentialUser() const { return textFromOutside (user); }

    //==============================================================================
    /** Percent-encoding of a URL (see the header comment). */
    static std::string urlEncode (const std::string& text);
    /** Percent-encoding of one query component (name or value). */
    static std::string encodeComponent (const std::string& text);

    /** The most characters of an answer that a log line shows (getResponseTextForLog). */
    static constexpr int loggedAnswerLength = 16 * 1024;

    // Public flags, which callers read directly. Written by the worker
    // (release) before `done`; read by pollers after they saw `done` (acquire).
    std::atomic<bool> done { false };
    std::atomic<bool> failed { false };
    std::atomic<int> status { 0 };

private:
    friend class HttpThread;

    /** Worker only: sets every libcurl option of the transfer. Returns false when the
        handle could not be configured (the worker then fails the request). */
    bool configureHandle (CURL* easyHandle);
    /** A credential (user and password, a credential header, a secret in the URL) or a body:
        such a request is never sent on to another origin. */
    bool carriesCredentialOrBody() const;
    /** Worker only (write callback, queue lock held). Answers the bytes taken: 0 when the
        download stream refused them, which fails the transfer. */
    size_t appendResponse (const char* data, size_t size, size_t count, juce::int64 expectedTotal);
    /** Worker only (read callback, queue lock held). */
    size_t readBody (char* buffer, size_t maxBytes);
    /** Worker only (seek callback, queue lock held): the body is read on from `offset`; false
        when it lies past the body's end. */
    bool seekBody (juce::int64 offset);
    /** Worker only (header callback, queue lock held). False when the line sends the
        transfer on to an address that its first one's source rule refuses (RedirectCheck). */
    bool appendHeaderBytes (const char* data, size_t bytes);
    /** Worker only: marks the transfer ended. */
    void finish (bool success, int httpStatus, int curlCode, const juce::String& errorText);
    /** Worker only, once the body is complete and before finish(), without the queue lock:
        makes the text and the parsed document of the answer form. Never throws: a failure
        (memory running out) leaves the answer empty and is answered as its reason (else none). */
    const char* prepareAnswer() noexcept;
    void dropPreparedAnswer() noexcept;
    /** Worker only, after prepareAnswer() and only for a transfer that succeeded: runs the
        body check; "" when there is none or it took the body, else its refusal. May throw. */
    juce::String checkBody();
    /** The log line's text of a body past its limit. */
    juce::String describeOverLimit() const;
    /** Value of a header over the final answer or over the whole chain. */
    juce::String collectHeader (const juce::String& name, bool wholeChain) const;

    /** Replaces the entry that begins with `prefix` (case-blind), or appends `entry`. */
    static void setEntry (std::vector<std::string>& list, const std::string& prefix, const std::string& entry);
    static juce::StringArray listEntries (const std::vector<std::string>& list);

    struct Part
    {
        std::string name, fileName, contentType;
        juce::MemoryBlock content;
    };

    const HttpMethod* method;
    bool sendCookie;
    std::string url;
    std::string effectiveUrl;
    bool hasUserPassword = false;
    std::string user, password;
    bool hasPinBody = false;
    std::string pinBody;
    // Kept without libcurl, which the creating thread may not have (it may never load): the
    // worker hands the headers to libcurl as it sets the transfer up.
    std::vector<std::string> headers;   // "Name: value"
    std::vector<std::string> params;    // "name=value", encoded
    curl_slist* headerList = nullptr;   // worker only: the headers as libcurl takes them
    std::string proxyHost;
    RedirectCheck redirects;
    juce::MemoryBlock responseHeaders;
    juce::MemoryBlock payload;
    size_t payloadReadPosition = 0;
    /** The bytes fed through the read callback (payload, or pin body on a PUT). */
    const juce::MemoryBlock* uploadSource = nullptr;
    juce::MemoryBlock pinUpload;
    std::vector<Part> parts;
    curl_mime* form = nullptr;
    juce::MemoryBlock responseBody;
    juce::OutputStream* download;
    BodyLimit bodyLimit;
    juce::int64 bodyBytes = 0;   // worker only, until done
    bool overLimit = false;      // written before `done`
    AnswerForm answerForm = AnswerForm::text;
    // The prepared answer, written before `done`.
    juce::String responseText;
    std::unique_ptr<juce::XmlElement> responseXml;
    Json::Value responseJson;
    bool responseJsonParsed = false;
    std::unique_ptr<BodyCheck> bodyCheck;   // its results written before `done`
    int bytesReceived = 0;
    int bytesExpected = 0;
    juce::CriticalSection lock;
    std::atomic<int> curlResult { -1 };
    juce::String errorText;   // written before `done`
    char curlErrorBuffer[256] {};
    std::string proxyCredentials;

    JUCE_DECLARE_NON_COPYABLE (HttpRequest)
};
} // namespace Linkora

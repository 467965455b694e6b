#pragma once

// The service catalogue and the ephemeris request.
//
// Linkora::WebServices holds the catalogue document, loaded once per process (the
// first time any HttpServers handle is built, on any thread) from the data folder's
// "<option server>.json", else from the built-in copy, the embedded resource
// "<option server>_json_obtxt" (falling back to "production_json_obtxt").
// HttpServers is a handle on one group of that document ("sd", "tv" or none).
//
// Catalogue keys beyond the service groups (see TlsSettings.h):
//   "cainfo": top-level string, a PEM file of an extra CA to trust for HTTPS (absolute,
//             or relative to the data folder).
//
// Safety rules of the catalogue:
//  - Host credentials go only to the origin their entry names: the entry's name and the
//    request URL are both reduced to scheme, host and port (the scheme's usual port when
//    none is written; letter case ignored) and must be equal. The old "https:/" entry,
//    which handed its credentials to every https host, names no host and matches none.
//  - A catalogue that does not parse leaves an empty document (every createRequest then
//    answers none), rather than whatever part the parser had read.
//  - The values put into a service URL's placeholders are percent-encoded (every byte but
//    A-Z a-z 0-9 - _ . ~), so an id or a date holding "&", "#", "?" or "/" stays one value
//    and can change neither the path nor the query. Only a catalogue string that begins
//    the URL (its scheme and host, e.g. "${base-url}...") is taken as written.

#include "HttpRequestHandle.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace Linkora
{
class WebServices
{
public:
    /** The loaded document (loading it on first use; thread-safe). */
    static std::shared_ptr<const WebServices> getInstance();
    /** Forgets the document, so that the next handle loads it again (tests; shutdown). */
    static void reset();
    /** True when a catalogue of that server name exists: "<server>.json" in the data folder
        or a built-in one. Loading one that does not falls back to production. */
    static bool hasCatalogue (const juce::String& server);
    /** Where the catalogue of that server name is looked for first: "<server>.json" in the
        data folder. */
    static juce::File catalogueFile (const juce::String& server);
    /** Why the catalogue file of that server name, though something stands there, cannot
        serve ("a folder", "unreadable: Permission denied", ...); empty when it can or when
        there is none. */
    static juce::String catalogueFileFault (const juce::String& server);

    const Json::Value& getRoot() const noexcept { return m_root; }
    /** True when the document was parsed successfully. */
    bool isLoaded() const noexcept { return m_loaded; }
    /** Where it came from: the file's path, or the resource's name. */
    const juce::String& getSource() const noexcept { return m_source; }
    /** Why the catalogue file of the data folder was refused; empty when none was, or when
        the document is the built-in one. */
    const juce::String& getFileFailure() const noexcept { return m_failure; }

    WebServices();

private:
    bool parse (const std::string& text, juce::String& errors);

    Json::Value m_root;
    bool m_loaded = false;
    juce::String m_source;
    juce::String m_failure;
};

class HttpServers
{
public:
    /** A handle on the group `groupKey` (none: the root). Loads the document once. */
    explicit HttpServers (const juce::String& groupKey = {});

    /** A new request for the named service, or none when the group does not define it. Its
        body is limited to BodyLimits::serviceAnswer. Throws `new HttpMethod::InvalidMethodException` for an unknown method. */
    HttpRequestHandle createRequest (const juce::String& serviceName, const Json::Value& variables = Json::Value()) const;
    /** A plain URL as a request for it goes: joined to "base-url" unless it begins with
        "http:", "https:" or "file:". */
    juce::String resolveUrl (const juce::String& url) const;
    /** A new GET request for a plain URL (resolved as resolveUrl does). */
    HttpRequestHandle createRequestForUrl (const juce::String& url, juce::OutputStream* download = nullptr) const;
    /** The GPS-ephemeris file request (its body limited to BodyLimits::ephemerisArchive,
        prepared as bytes only). */
    HttpRequestHandle createEphemerisRequest (const juce::String& fileName) const;
    /** A HEAD request for the base URL (the web ping). */
    HttpRequestHandle createRequestForPath() const;

    juce::String getServerValue (const juce::String& key, const Json::Value& variables = Json::Value()) const;
    juce::String getBaseUrl() const { return getServerValue ("base-url"); }
    juce::String getLoginUrl() const { return getServerValue ("login-url"); }
    juce::String getErrorReportEmail() const { return getServerValue ("error-report-email"); }

    /** Fills "${name}" placeholders: variables, then group, then root strings, else "not-found". */
    juce::String substituteVariables (const juce::String& text, const Json::Value& variables) const;

    static juce::String joinUrl (const juce::String& base, const juce::String& path);
    /** scheme "://" host ":" port in lower case ("" when the URL names no host). */
    static juce::String getOrigin (const juce::String& url);

    const Json::Value& getGroup() const noexcept { return *m_group; }
    const Json::Value& getRootScope() const noexcept { return m_document->getRoot(); }

    /** The percent-encoding of a value put into a URL: every byte but A-Z a-z 0-9 - _ . ~
        becomes "%XX" ("%" included, so the value arrives exactly as given). */
    static juce::String encodeUrlValue (const juce::String& value);

private:
    /** substituteVariables; for a URL (`forUrl`) with the values percent-encoded. */
    juce::String substitute (const juce::String& text, const Json::Value& variables, bool forUrl) const;
    void setHostCredentials (HttpRequest& request, const juce::String& url) const;

    std::shared_ptr<const WebServices> m_document;
    const Json::Value* m_group;
};

/** The configuration document's ephemeris URL (ConfigFile::getEphemerisUrl).
    The configuration layer registers it; without a provider it is "". */
void setEphemerisUrlProvider (std::function<juce::String()> provider);
} // namespace Linkora

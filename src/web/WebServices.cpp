/*
 * Loads a JSON catalogue of web services once and turns its entries into ready HTTP requests. The
 * shared document is built on first use under a mutex, and a handle on it keeps a shared pointer,
 * so a reset affects later handles while earlier ones go on with the document they have. A request
 * starts from its definition in the handle's group; placeholders in the URL are filled from the
 * caller's variables, then the group, then the root, and host credentials are picked by comparing
 * origins. The address for ephemeris files takes its own path, from a registered provider or an
 * option, and then joins the plain-URL way of making a request.
 */
#include "WebServices.h"

#include "HttpSettings.h"
#include "TlsSettings.h"
#include "core/DataFolder.h"
#include "core/FileBounds.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/OutsideJson.h"
#include "platform/OutsideText.h"
#include "platform/RegularFiles.h"
#include "core/ResourceRegistry.h"

#include <mutex>

namespace Linkora
{
static constexpr const char* kLogSource = "WebServices";

namespace
{
// Guards theDocument and stays held while the document loads, so a second thread waits for the
// finished one instead of loading its own. The mutex is not recursive: the WebServices constructor
// must not call getInstance() or build an HttpServers.
std::mutex documentMutex;
std::shared_ptr<const WebServices> theDocument;

// Guards the provider apart from the document, so registering one never waits for a catalogue to
// load.
std::mutex ephemerisMutex;
std::function<juce::String()> ephemerisUrlProvider;

// member() answers by reference, so its "nothing there" value has to outlive the call; a static
// gives that.
const Json::Value& nullValue()
{
    static const Json::Value value;
    return value;
}

/** The member `name` of an object, or null (also for a scope that is no object). */
const Json::Value& member (const Json::Value& scope, const juce::String& name)
{
    // JsonCpp accepts isMember and lookup by name on objects and null only; on a string, number or
    // array they raise an error. A catalogue may hold such a value where an object is expected, so
    // it is turned away first.
    if (! scope.isObject())
        return nullValue();
    const auto key = name.toStdString();
    if (! scope.isMember (key))
        return nullValue();
    // A reference into the document, not a copy: it is good only as long as the document it came
    // from.
    return scope[key];
}

// A value that is no string gives an empty text, as getString then answers false and the pointers
// are not used.
juce::String toText (const Json::Value& value)
{
    // The catalogue is a file from outside: its texts may hold any bytes, a zero among them.
    const char* begin = nullptr;
    const char* end = nullptr;
    return value.getString (&begin, &end) ? textFromOutside (begin, (size_t) (end - begin)) : juce::String();
}

// An option that is set but empty counts as unset: an empty "server" gives "production", just as
// one that cannot be read does.
juce::String getOptionText (const char* name, const char* fallback)
{
    try
    {
        const auto value = Options::getInstance()->getStringOption (name);
        return value.isNotEmpty() ? value : juce::String (fallback);
    }
    catch (const std::exception&)   // options and resources throw by value; a pointer passes on
    {
        return fallback;
    }
}
} // namespace

//==============================================================================
std::shared_ptr<const WebServices> WebServices::getInstance()
{
    std::lock_guard<std::mutex> guard (documentMutex);
    if (theDocument == nullptr)
        theDocument = std::make_shared<const WebServices>();
    return theDocument;
}

// Handles made earlier hold their own shared pointer and keep the old document; the next
// getInstance() builds a new one.
void WebServices::reset()
{
    std::lock_guard<std::mutex> guard (documentMutex);
    theDocument.reset();
    // The loading set this path as a side effect, so it is dropped with the document; the next
    // load sets it again.
    Tls::setCatalogueCaFile ({});
}

bool WebServices::parse (const std::string& text, juce::String& errors)
{
    // A catalogue that does not parse leaves nothing of what was read (see the header).
    return parseOutsideJson (text, m_root, &errors);
}

bool WebServices::hasCatalogue (const juce::String& server)
{
    // Without this an empty name would be looked up as ".json" in the data folder.
    if (server.isEmpty())
        return false;
    // One far larger than its kind still stands there as the server's catalogue: the start
    // stops on it with its reason, as on one that does not parse.
    const auto read = Platform::readRegularFile (catalogueFile (server), FileBounds::serviceCatalogue);
    return read.wasRead() || read.outcome == Platform::RegularFileRead::Outcome::tooLarge
           || hasResource ((server + "_json_obtxt").toRawUTF8());
}

// Makes the same bounded read as the constructor does, so the reason given here is the one that
// loading would meet.
juce::String WebServices::catalogueFileFault (const juce::String& server)
{
    const auto read = Platform::readRegularFile (catalogueFile (server), FileBounds::serviceCatalogue);
    return read.isRefusal() ? read.reason : juce::String();
}

juce::File WebServices::catalogueFile (const juce::String& server)
{
    // Plain concatenation: the data folder's path has to end with its separator for the file to
    // lie inside it.
    return juce::File (getAppDataDirectory() + server + ".json");
}

// Takes one of three ways: a file that was read is parsed, one that is too large ends the search,
// and otherwise the embedded copy serves. A file that was read but does not parse does not fall
// through to the embedded copy; it leaves m_loaded false and its reason in m_failure.
WebServices::WebServices()
{
    const auto server = getOptionText ("server", "production");
    const auto file = catalogueFile (server);
    const auto path = file.getFullPathName();
    juce::String errors;

    // Anything but a regular file is refused and the built-in catalogue serves.
    const auto read = Platform::readRegularFile (file, FileBounds::serviceCatalogue);
    if (read.isRefusal())
        LK_LOG (LogWarning, "Services file %s not read: it is %s\n", path.toRawUTF8(), read.reason.toRawUTF8());
    if (read.wasRead())
    {
        m_source = path;
        // The length goes along with the bytes, so a zero byte inside the file does not cut the
        // text short before the parser sees it.
        m_loaded = parse (std::string (static_cast<const char*> (read.bytes.getData()), read.bytes.getSize()), errors);
        if (m_loaded)
            LK_LOG (LogInfo, "Successfully parsed: %s\n", path.toRawUTF8());
        else
        {
            LK_LOG (LogError, "Error parsing: %s\n", path.toRawUTF8());
            LK_LOG (LogError, "Error: %s\n", errors.toRawUTF8());
            m_failure = errors;
        }
    }
    else if (read.outcome == Platform::RegularFileRead::Outcome::tooLarge)
    {
        // It stands there as the server's catalogue, so no other may serve in its place: like
        // one that does not parse, it leaves an empty document and stops the start (LinkoraApp).
        m_source = path;
        m_failure = read.reason;
    }
    else
    {
        auto resourceName = server + "_json_obtxt";
        LK_LOG (LogDebug, "Loading embedded services file: %s\n", resourceName.toRawUTF8());
        juce::String text;
        try
        {
            // Throws when there is no resource for this server name, which leads to the production
            // copy below.
            text = getUnscrambledText (resourceName.toRawUTF8());
        }
        catch (const std::exception&)   // options and resources throw by value; a pointer passes on
        {
            LK_LOG (LogWarning, "Embedded services file not found, defaulting to production\n");
            resourceName = "production_json_obtxt";
            try
            {
                text = getUnscrambledText (resourceName.toRawUTF8());
            }
            catch (const std::exception&)   // options and resources throw by value; a pointer passes on
            {
                text = {};
            }
        }
        // Set after the fallback, so it names the resource that was really tried last and not the
        // one first asked for.
        m_source = resourceName;
        // Up to the first zero byte (juce::String stops there already).
        m_loaded = parse (text.toStdString(), errors);
        if (m_loaded)
            LK_LOG (LogInfo, "Successfully parsed default\n");
        else
        {
            LK_LOG (LogError, "Error parsing default\n");
            LK_LOG (LogError, "Error: %s\n", errors.toRawUTF8());
        }
    }

    // The catalogue's extra CA file (TlsSettings.h).
    const auto& caInfo = member (m_root, "cainfo");
    // Runs after parsing, whatever the outcome. With an empty document the member is null, and the
    // other branch clears a path left by an earlier load.
    if (caInfo.isString())
    {
        auto ca = toText (caInfo).trim();
        // A relative entry such as "extra.pem" becomes the data folder's path followed by
        // "extra.pem"; an empty one stays empty and so does not turn into the folder itself.
        if (ca.isNotEmpty() && ! juce::File::isAbsolutePath (ca))
            ca = getAppDataDirectory() + ca;
        Tls::setCatalogueCaFile (ca);
    }
    else
        Tls::setCatalogueCaFile ({});
}

//==============================================================================
HttpServers::HttpServers (const juce::String& groupKey) : m_document (WebServices::getInstance())
{
    const auto& root = m_document->getRoot();
    // Points into the document that m_document keeps alive, so the two members belong together:
    // changing the document alone would leave this pointer dangling.
    m_group = &root;
    if (groupKey.isNotEmpty())
    {
        const auto& group = member (root, groupKey);
        // A group the catalogue does not have is no error: the handle then works on the root, as
        // if no group had been named.
        if (! group.isNull())
            m_group = &group;
    }
}

juce::String HttpServers::joinUrl (const juce::String& base, const juce::String& path)
{
    juce::String result = base;
    if (! result.endsWith ("/"))
        result << "/";
    result << (path.startsWith ("/") ? path.substring (1) : path);
    return result;
}

juce::String HttpServers::getOrigin (const juce::String& url)
{
    return HttpSettings::getUrlOrigin (url);   // none: no host credentials
}

void HttpServers::setHostCredentials (HttpRequest& request, const juce::String& url) const
{
    const auto origin = getOrigin (url);
    if (origin.isEmpty())
        return;
    // The group comes before the root, so its entry wins when both name the same origin.
    for (const auto* scope : { m_group, &getRootScope() })
    {
        if (! scope->isObject())
            continue;
        for (const auto& name : scope->getMemberNames())
        {
            const auto key = textFromOutside (name);
            // Ordinary members such as service names hold no "://" and are skipped before their
            // origin is worked out.
            if (! key.contains ("://") || getOrigin (key) != origin)
                continue;
            // Looked up by the raw name, since the converted key may differ from the bytes stored
            // in the document.
            const auto& entry = (*scope)[name];
            // An entry that lacks either text does not end the search; a later one for the same
            // origin may still serve.
            if (entry.isObject() && entry["username"].isString() && entry["password"].isString())
            {
                request.setCredentials (toText (entry["username"]), toText (entry["password"]));
                return;
            }
        }
    }
}

// Works on the UTF-8 bytes, so a letter outside ASCII becomes several groups: "a/é" gives
// "a%2F%C3%A9".
juce::String HttpServers::encodeUrlValue (const juce::String& value)
{
    static constexpr const char* hex = "0123456789ABCDEF";
    const std::string bytes = value.toStdString();
    std::string encoded;
    encoded.reserve (bytes.size());
    for (const char c : bytes)
    {
        // char may be signed; without the cast a byte such as 0xC3 would be negative and index
        // outside the digit table.
        const auto byte = (unsigned char) c;
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '_' || byte == '.' || byte == '~')
            encoded += c;
        else
        {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0f];
        }
    }
    return juce::String::fromUTF8 (encoded.c_str());
}

juce::String HttpServers::substituteVariables (const juce::String& text, const Json::Value& variables) const
{
    return substitute (text, variables, false);
}

juce::String HttpServers::substitute (const juce::String& text, const Json::Value& variables, bool forUrl) const
{
    juce::String result = text;
    int start = result.indexOf ("${");
    while (start >= 0)
    {
        // A "${" that is never closed ends the loop and stays in the text as it is.
        const int end = result.indexOf (start + 2, "}");
        if (end < 0)
            break;
        const auto name = result.substring (start + 2, end);
        juce::String value = "not-found";
        for (const auto* scope : { &variables, m_group, &getRootScope() })
        {
            const auto& v = member (*scope, name);
            // A member that is no string is passed over and the next scope is asked; a number
            // among the variables therefore does not fill a placeholder.
            if (v.isString())
            {
                value = toText (v);
                // A catalogue string that begins the URL names its origin: taken as written.
                if (forUrl && ! (start == 0 && scope != &variables))
                    value = encodeUrlValue (value);
                // The first string found wins, even an empty one.
                break;
            }
        }
        result = result.substring (0, start) + value + result.substring (end + 1);
        // Goes on behind the inserted value, so a "${" within a value is not expanded and a value
        // that names itself cannot loop forever. After an empty value at the start, the next
        // placeholder may stand at 0 too and then counts as beginning the URL.
        start = result.indexOf (start + value.length(), "${");
    }
    return result;
}

// A key found in neither scope gives an empty text; "not-found" appears only for placeholders
// within the value.
juce::String HttpServers::getServerValue (const juce::String& key, const Json::Value& variables) const
{
    juce::String value;
    const auto& fromGroup = member (*m_group, key);
    if (fromGroup.isString())
        value = toText (fromGroup);
    else
    {
        const auto& fromRoot = member (getRootScope(), key);
        if (fromRoot.isString())
            value = toText (fromRoot);
    }
    return substituteVariables (value, variables);
}

HttpRequestHandle HttpServers::createRequest (const juce::String& serviceName, const Json::Value& variables) const
{
    // Only the handle's own group is searched: unlike a placeholder, a service does not fall back
    // to the root.
    const auto& definition = member (*m_group, serviceName);
    if (! definition.isObject())
    {
        LK_LOG (LogError, "Web service definition not found: %s\n", serviceName.toRawUTF8());
        return {};
    }

    const auto& urlValue = definition["url"];
    const auto url = substitute (urlValue.isString() ? toText (urlValue) : juce::String(), variables, true);
    const auto& methodValue = definition["method"];
    const auto& method = HttpMethod::fromString (methodValue.isString() ? toText (methodValue) : juce::String());

    auto request = std::make_unique<HttpRequest> (url, method, true);
    request->setBodyLimit (BodyLimits::serviceAnswer);
    // The host's credentials go in first and the definition's own "user" and "pass" further down,
    // after them.
    setHostCredentials (*request, url);

    // The definition's object replaces the group's as a whole, with no merging of single names. An
    // empty object therefore keeps the group's parameters out, while a missing member or a null
    // lets them in. The headers below follow the same rule.
    const auto& params = definition["params"].isNull() ? member (*m_group, "params") : definition["params"];
    if (params.isObject())
        for (const auto& name : params.getMemberNames())
            if (params[name].isString())
                request->setParam (textFromOutside (name), toText (params[name]));

    const auto& headers = definition["headers"].isNull() ? member (*m_group, "headers") : definition["headers"];
    if (headers.isObject())
        for (const auto& name : headers.getMemberNames())
            if (headers[name].isString())
                request->setHeader (textFromOutside (name), toText (headers[name]));

    if (definition["user"].isString() && definition["pass"].isString())
        request->setCredentials (toText (definition["user"]), toText (definition["pass"]));

    request->setHeader ("Expect", "");
    LK_LOG (LogInfo, "Request created for service: %s\n", serviceName.toRawUTF8());
    return HttpRequestHandle (std::move (request));
}

juce::String HttpServers::resolveUrl (const juce::String& url) const
{
    if (url.startsWithIgnoreCase ("http:") || url.startsWithIgnoreCase ("https:") || url.startsWithIgnoreCase ("file:"))
        return url;
    return joinUrl (getServerValue ("base-url"), url);
}

HttpRequestHandle HttpServers::createRequestForUrl (const juce::String& urlText, juce::OutputStream* download) const
{
    const auto url = resolveUrl (urlText);
    auto request = std::make_unique<HttpRequest> (url, HttpMethod::GET, false, download);
    // Takes the resolved URL, since a relative one has no origin to compare.
    setHostCredentials (*request, url);
    request->setHeader ("Expect", "");
    return HttpRequestHandle (std::move (request));
}

// Reads "base-url" from the root alone, even for a handle on a group, and without filling
// placeholders, so it can differ from getBaseUrl().
HttpRequestHandle HttpServers::createRequestForPath() const
{
    const auto& base = member (getRootScope(), "base-url");
    const auto url = joinUrl (base.isString() ? toText (base) : juce::String(), {});
    return HttpRequestHandle::make (url, HttpMethod::HEAD, false);
}

//==============================================================================
void setEphemerisUrlProvider (std::function<juce::String()> provider)
{
    std::lock_guard<std::mutex> guard (ephemerisMutex);
    ephemerisUrlProvider = std::move (provider);
}

HttpRequestHandle HttpServers::createEphemerisRequest (const juce::String& fileName) const
{
    std::function<juce::String()> provider;
    {
        // The provider is copied under the lock but called after it is released, so one that
        // registers another provider does not deadlock.
        std::lock_guard<std::mutex> guard (ephemerisMutex);
        provider = ephemerisUrlProvider;
    }
    juce::String base = provider ? provider() : juce::String();

    juce::String builtInDefault;
    for (const auto& row : getOptionTable())
        if (juce::String (row.name) == "sgee-url")
            builtInDefault = row.defaultValue;
    const auto option = Options::getInstance()->getStringOption ("sgee-url");
    // An option changed from its built-in default beats the provider's URL; while it still holds
    // the default, the provider's is used if there is one.
    if (base.isEmpty() || ! option.equalsIgnoreCase (builtInDefault))
        base = option;

    // A "file:" URL is taken as the complete address of the file, so the name is not added to it.
    if (! base.startsWithIgnoreCase ("file:"))
        base = joinUrl (base, fileName);
    auto request = createRequestForUrl (base, nullptr);
    if (request)
    {
        // createRequestForUrl sets neither a body limit nor an answer form, so both are given
        // here.
        request->setBodyLimit (BodyLimits::ephemerisArchive);
        request->setAnswerForm (AnswerForm::bytes);
    }
    return request;
}
} // namespace Linkora

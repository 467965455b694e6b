#pragma once

// The configuration document's download over the HTTP worker and the service catalogue.
//
// Header only: the core library (ConfigFile) stays below the web layer, and this adapter
// is compiled only where both are linked (the application object, tests). Start-up calls
// registerConfigHttpDownload() once, before the controller starts the download thread.

#include "core/ConfigFile.h"
#include "core/FileBounds.h"
#include "core/Log.h"
#include "web/HttpRequestHandle.h"
#include "web/RunnableSource.h"
#include "web/WebServices.h"

#include <memory>

namespace Linkora
{
/** One attempt: a GET request on the HTTP worker, released through the worker when done. */
class ConfigHttpDownload : public ConfigDownload
{
public:
    /** Makes and sends the request for the server path, joined to the catalogue's base URL
        unless absolute (download thread). Null when the catalogue made no request. */
    static std::unique_ptr<ConfigDownload> start (const juce::String& serverPath)
    {
        // The catalogue document itself is loaded once per process and shared by every handle.
        const HttpServers servers;
        // The document names the installer the program will start: it is taken only where
        // nobody on the way can have changed it.
        const auto url = servers.resolveUrl (serverPath);
        if (! RunnableSource::mayCarryRunnable (url))
        {
            // Header only: each including file has its own log source name, so this one is named here.
            ::Linkora::log (LogError, "ConfigHttpDownload", __LINE__, "configuration document refused: '%s' is neither HTTPS nor on this machine\n",
                            url.toRawUTF8());
            return nullptr;
        }
        auto request = servers.createRequestForUrl (url);
        if (! request)
            return nullptr;
        // What its download takes, the stored document must be read back whole.
        static_assert (BodyLimits::configurationDocument.bytes <= (juce::int64) FileBounds::configurationDocument);
        request->setBodyLimit (BodyLimits::configurationDocument);
        request->send();
        return std::unique_ptr<ConfigDownload> (new ConfigHttpDownload (std::move (request)));
    }

    bool isDone() const override { return m_request->isDone(); }
    bool hasFailed() const override { return m_request->hasFailed(); }
    juce::String getResponseText() const override { return m_request->getResponseText(); }

private:
    explicit ConfigHttpDownload (HttpRequestHandle request) : m_request (std::move (request)) {}

    HttpRequestHandle m_request;   // released through the worker with this object

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigHttpDownload)
};

/** Lets the configuration's download thread fetch through the HTTP worker (start-up). */
inline void registerConfigHttpDownload()
{
    ConfigFile::setDownloadStarter ([] (const juce::String& path) { return ConfigHttpDownload::start (path); });
}
} // namespace Linkora

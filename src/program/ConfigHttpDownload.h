#pragma once

// The configuration document's download over the HTTP worker and the service catalogue.
//
// Header only: the core library (ConfigFile) stays below the web layer, and this adapter
// is compiled only where both are linked (the application object, tests). Start-up calls
// registerConfigHttpDownload() once, before the controller starts the download thread.

#include "core/ConfigFile.h"
#include "web/HttpRequest.h"
#include "web/HttpThread.h"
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
        auto* request = servers.createRequestForUrl (serverPath);
        if (request == nullptr)
            return nullptr;
        request->send();
        return std::unique_ptr<ConfigDownload> (new ConfigHttpDownload (request));
    }

    ~ConfigHttpDownload() override { HttpThread::cancelRequest (m_request); }

    bool isDone() const override { return m_request->isDone(); }
    bool hasFailed() const override { return m_request->hasFailed(); }
    juce::String getResponseText() const override { return m_request->getResponseText(); }

private:
    explicit ConfigHttpDownload (HttpRequest* request) : m_request (request) {}

    HttpRequest* m_request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigHttpDownload)
};

/** Lets the configuration's download thread fetch through the HTTP worker (start-up). */
inline void registerConfigHttpDownload()
{
    ConfigFile::setDownloadStarter ([] (const juce::String& path) { return ConfigHttpDownload::start (path); });
}
} // namespace Linkora

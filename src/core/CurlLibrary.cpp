/*
 * Opens libcurl at run time and gathers its functions in one table of pointers that callers go
 * through. load() does this once and publishes the table through loadedLibrary only when it is
 * complete; libcurl() wraps it and turns a null answer into an exception. A failed load leaves its
 * reason in loadFailure, which whyNotLoaded() hands out. cleanUp() undoes the global
 * initialisation and has to come after the last use.
 */
#include "CurlLibrary.h"
#include "Log.h"
#include "platform/InjectedFaults.h"

#include <dlfcn.h>
#include <mutex>
#include <stdexcept>

namespace Linkora
{
static constexpr const char* kLogSource = "CurlLibrary";

namespace
{
std::once_flag loadOnce;
// Stays nullptr until every name has resolved, so load() never hands out a partly filled table.
const CurlLibrary* loadedLibrary = nullptr;
juce::String loadFailure;   // written once, inside the load
// Kept apart from loadedLibrary: when curl_global_init fails the table is still published, but
// cleanUp() then has nothing to undo.
bool globallyInitialised = false;

// Function is deduced from the member passed in, so the cast follows that member's type. The
// compiler cannot notice a name paired with the wrong member.
template <typename Function>
bool resolve (void* handle, const char* name, Function& target)
{
    target = reinterpret_cast<Function> (::dlsym (handle, name));
    if (target == nullptr)
        LK_LOG (LogError, "%s has no function %s: no web service can be reached\n", CurlLibrary::libraryName, name);
    return target != nullptr;
}
} // namespace

const CurlLibrary* CurlLibrary::load()
{
    // A failure returns normally from the lambda, which still marks loadOnce as done: the load is
    // not retried, and later calls answer nullptr again.
    std::call_once (loadOnce, [] {
        // RTLD_NOW binds libcurl's own function references here, so an unresolved one fails the
        // open instead of a later call.
        void* handle = ::dlopen (Platform::InjectedFaults::libraryToOpen (libraryName).toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            // dlerror() forgets its message once read, so it is read a single time and kept.
            const char* reason = ::dlerror();
            loadFailure = juce::String (libraryName) + " cannot be loaded (" + (reason != nullptr ? reason : "no reason given") + ")";
            LK_LOG (LogError, "%s: no web service can be reached\n", loadFailure.toRawUTF8());
            return;
        }
        // Static, because the pointer published below must outlive the lambda.
        static CurlLibrary library;
        auto& l = library;
        // The chain stops at the first missing name: one log line, and the members after it stay
        // nullptr.
        const bool complete = resolve (handle, "curl_version", l.version) && resolve (handle, "curl_getdate", l.getdate)
            && resolve (handle, "curl_free", l.free) && resolve (handle, "curl_global_init", l.global_init)
            && resolve (handle, "curl_global_cleanup", l.global_cleanup)
            && resolve (handle, "curl_easy_init", l.easy_init) && resolve (handle, "curl_easy_setopt", l.easy_setopt)
            && resolve (handle, "curl_easy_getinfo", l.easy_getinfo)
            && resolve (handle, "curl_easy_cleanup", l.easy_cleanup)
            && resolve (handle, "curl_easy_strerror", l.easy_strerror)
            && resolve (handle, "curl_multi_init", l.multi_init)
            && resolve (handle, "curl_multi_add_handle", l.multi_add_handle)
            && resolve (handle, "curl_multi_remove_handle", l.multi_remove_handle)
            && resolve (handle, "curl_multi_perform", l.multi_perform) && resolve (handle, "curl_multi_poll", l.multi_poll)
            && resolve (handle, "curl_multi_wakeup", l.multi_wakeup)
            && resolve (handle, "curl_multi_info_read", l.multi_info_read)
            && resolve (handle, "curl_multi_cleanup", l.multi_cleanup)
            && resolve (handle, "curl_slist_append", l.slist_append)
            && resolve (handle, "curl_slist_free_all", l.slist_free_all)
            && resolve (handle, "curl_mime_init", l.mime_init) && resolve (handle, "curl_mime_addpart", l.mime_addpart)
            && resolve (handle, "curl_mime_name", l.mime_name) && resolve (handle, "curl_mime_data", l.mime_data)
            && resolve (handle, "curl_mime_filename", l.mime_filename) && resolve (handle, "curl_mime_type", l.mime_type)
            && resolve (handle, "curl_mime_free", l.mime_free) && resolve (handle, "curl_url", l.url)
            && resolve (handle, "curl_url_set", l.url_set) && resolve (handle, "curl_url_get", l.url_get)
            && resolve (handle, "curl_url_cleanup", l.url_cleanup);
        // An older libcurl than the program was built for: better no web than a call into nothing.
        if (! complete)
        {
            loadFailure = juce::String (libraryName) + " lacks a function the program uses";
            return;
        }
        globallyInitialised = l.global_init (CURL_GLOBAL_ALL) == CURLE_OK;
        if (! globallyInitialised)
            LK_LOG (LogError, "curl_global_init failed\n");
        loadedLibrary = &library;
    });
    return loadedLibrary;
}

juce::String CurlLibrary::whyNotLoaded()
{
    // Written inside call_once, which orders it before every load() that returned.
    return loadFailure;
}

void CurlLibrary::cleanUp()
{
    // The users of libcurl have stopped (their threads joined): what their load set is visible.
    if (loadedLibrary != nullptr && globallyInitialised)
    {
        // Clearing the flag afterwards makes a second cleanUp() do nothing.
        loadedLibrary->global_cleanup();
        globallyInitialised = false;
    }
}

const CurlLibrary& libcurl()
{
    const auto* library = CurlLibrary::load();
    if (library == nullptr)
        throw std::logic_error ("libcurl is used but could not be loaded");
    return *library;
}

} // namespace Linkora

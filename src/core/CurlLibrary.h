#pragma once

#include <curl/curl.h>
#include <juce_core/juce_core.h>

namespace Linkora
{
//==============================================================================
/**
    The system libcurl, opened the first time something needs it rather than when the
    program starts.

    libcurl and the libraries it brings with it (TLS, SSH, LDAP, Kerberos, IDN...) took longer
    to load and relocate than all the program's other libraries together, and nothing on the
    way to the first window uses it. The HTTP worker loads it for its first request, after the
    window is up and the device plug-ins have loaded. (Loading it on a thread of its own during
    the start was tried: the loader's lock then held up the toolkit's own loading of the X
    libraries, and the window came later.)

    Loading also initialises libcurl globally with all its features, once. Every function may
    be called from any thread.
*/
class CurlLibrary final
{
public:
    /** The soname every libcurl 7 and 8 carries; the simulated plug-ins open the same file, so
        the process holds one copy whichever of them loads it first. */
    static constexpr const char* libraryName = "libcurl.so.4";

    /** The library, loaded and initialised by the first call; a call made while another
        thread loads it waits for that load. nullptr when the library cannot be loaded or
        lacks a function the program uses (logged once, with the reason). A failed global
        initialisation is logged, and libcurl then initialises itself at its first use. */
    static const CurlLibrary* load();

    /** Why the library could not be had ("<soname> cannot be loaded (<the loader's reason>)"),
        for the requests that fail for it; "" while it loaded or was not yet asked for. Any
        thread, after load() answered nullptr. */
    static juce::String whyNotLoaded();

    /** Cleans libcurl up globally if it was loaded. For the end of the program, after every
        user of libcurl has stopped. */
    static void cleanUp();

    decltype (&::curl_version) version = nullptr;
    decltype (&::curl_getdate) getdate = nullptr;
    decltype (&::curl_free) free = nullptr;
    decltype (&::curl_global_init) global_init = nullptr;
    decltype (&::curl_global_cleanup) global_cleanup = nullptr;
    decltype (&::curl_easy_init) easy_init = nullptr;
    /** Variadic like libcurl's own: long, pointer, function pointer or curl_off_t by option. */
    CURLcode (*easy_setopt) (CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo) (CURL*, CURLINFO, ...) = nullptr;
    decltype (&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype (&::curl_easy_strerror) easy_strerror = nullptr;
    decltype (&::curl_multi_init) multi_init = nullptr;
    decltype (&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype (&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype (&::curl_multi_perform) multi_perform = nullptr;
    decltype (&::curl_multi_poll) multi_poll = nullptr;
    decltype (&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype (&::curl_multi_info_read) multi_info_read = nullptr;
    decltype (&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype (&::curl_slist_append) slist_append = nullptr;
    decltype (&::curl_slist_free_all) slist_free_all = nullptr;
    decltype (&::curl_mime_init) mime_init = nullptr;
    decltype (&::curl_mime_addpart) mime_addpart = nullptr;
    decltype (&::curl_mime_name) mime_name = nullptr;
    decltype (&::curl_mime_data) mime_data = nullptr;
    decltype (&::curl_mime_filename) mime_filename = nullptr;
    decltype (&::curl_mime_type) mime_type = nullptr;
    decltype (&::curl_mime_free) mime_free = nullptr;
    decltype (&::curl_url) url = nullptr;
    decltype (&::curl_url_set) url_set = nullptr;
    decltype (&::curl_url_get) url_get = nullptr;
    decltype (&::curl_url_cleanup) url_cleanup = nullptr;

private:
    CurlLibrary() = default;
};

/** The loaded library, for code that runs only once `CurlLibrary::load` has succeeded (the
    HTTP worker and the transfers it sets up). Throws std::logic_error when it did not load:
    a caller that breaks that rule fails what it was doing, never calls through a pointer
    that the load did not set. */
const CurlLibrary& libcurl();

} // namespace Linkora

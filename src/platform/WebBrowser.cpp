/*
 * Hands web addresses to a browser, either directly or through a small forwarding page. Both ways
 * check the address with isWebAddress and end in startBrowser. The private way first sweeps out
 * old pages, then writes a new one and passes its path in place of the address. A page has to
 * outlive the call, since the browser reads it later, so a later sweep removes it; the shared name
 * prefix and suffix are how the sweep finds it.
 */
#include "WebBrowser.h"

#include "Processes.h"
#include "TemporaryFiles.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Linkora::Platform
{
namespace
{
constexpr const char* pagePrefix = "forward-";
constexpr const char* pageSuffix = ".html";
// Long enough for a browser that has to start first to have read the page.
const juce::RelativeTime pageLifetime = juce::RelativeTime::minutes (10);

bool startBrowser (const juce::String& argument)
{
    const char* chosen = std::getenv ("LINKORA_BROWSER");
    const juce::String opener = chosen != nullptr && *chosen != '\0' ? juce::String (chosen) : juce::String ("xdg-open");
    return startProgram ({ opener, argument });
}

/** The address as text inside a double-quoted HTML attribute. */
juce::String escapedForAttribute (const juce::String& text)
{
    // The ampersand has to be replaced first: done later, it would turn the "&quot;" made from a
    // quote into "&amp;quot;".
    return text.replace ("&", "&amp;").replace ("\"", "&quot;").replace ("'", "&#39;").replace ("<", "&lt;").replace (">", "&gt;");
}

/** A new file of this user alone (0600, never an existing file or a link), holding the page. */
juce::File writeForwardingPage (const juce::String& url, const juce::File& folder)
{
    const auto address = escapedForAttribute (url);
    const juce::String page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                              "<meta name=\"referrer\" content=\"no-referrer\">\n"
                              "<meta http-equiv=\"refresh\" content=\"0;url=" + address + "\">\n"
                              "</head><body><a href=\"" + address + "\">" + address + "</a></body></html>\n";
    const std::string pattern = folder.getChildFile (juce::String (pagePrefix) + "XXXXXX" + pageSuffix).getFullPathName().toStdString();
    // mkostemps writes the chosen name over the six X's, so it needs a writable copy with its own
    // terminator. The suffix length tells it where the X's end.
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back (0);
    const int fd = ::mkostemps (name.data(), (int) std::strlen (pageSuffix), O_CLOEXEC);
    if (fd < 0)
        return {};
    const juce::File file (juce::String::fromUTF8 (name.data()));
    const char* bytes = page.toRawUTF8();
    size_t left = page.getNumBytesAsUTF8();
    // Set before the first byte is written, so the address is never in a file with another mode.
    bool whole = ::fchmod (fd, 0600) == 0;
    while (whole && left > 0)
    {
        // write may take only part of the bytes, so the loop goes on from where it stopped; a
        // result of zero or less counts as failure.
        const ssize_t written = ::write (fd, bytes, left);
        whole = written > 0;
        if (whole)
        {
            bytes += written;
            left -= (size_t) written;
        }
    }
    // close stands first so that the descriptor is released after a failed write too; its own
    // failure also spoils the page.
    whole = ::close (fd) == 0 && whole;
    if (! whole)
    {
        file.deleteFile();
        return {};
    }
    return file;
}
} // namespace

bool isWebAddress (const juce::String& url)
{
    juce::String rest;
    if (url.startsWithIgnoreCase ("https://"))
        rest = url.substring (8);
    else if (url.startsWithIgnoreCase ("http://"))
        rest = url.substring (7);
    else
        return false;
    // Refuses everything up to the space, DEL, the control characters 0x80 to 0x9f, and the
    // Unicode line and paragraph separators.
    for (auto c : url)
        if (c <= ' ' || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029)
            return false;
    // A host must follow the scheme.
    return rest.isNotEmpty() && ! rest.startsWithChar ('/') && ! rest.startsWithChar ('?') && ! rest.startsWithChar ('#');
}

bool openInBrowser (const juce::String& url)
{
    return isWebAddress (url) && startBrowser (url);
}

bool openInBrowserPrivately (const juce::String& url, const juce::File& folder)
{
    if (! isWebAddress (url))
        return false;
    removeForwardingPages (folder, pageLifetime);
    const auto page = writeForwardingPage (url, folder);
    // A path, not a file URL: it needs no escaping, and a browser and xdg-open take both.
    if (page == juce::File() || ! startBrowser (page.getFullPathName()))
    {
        // No browser was started to read the page, so it need not wait for a sweep.
        page.deleteFile();
        return false;
    }
    return true;
}

void removeForwardingPages (const juce::File& folder, juce::RelativeTime age)
{
    // Taken once, so that all pages are measured against the same moment.
    const auto now = juce::Time::getCurrentTime();
    const auto pattern = juce::String (pagePrefix) + "*" + pageSuffix;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // A matching name is not enough: isOwnRegularFile has to accept the file as well. A page
        // exactly `age` old is removed.
        if (isOwnRegularFile (file) && now - file.getLastModificationTime() >= age)
            file.deleteFile();
    }
}
} // namespace Linkora::Platform

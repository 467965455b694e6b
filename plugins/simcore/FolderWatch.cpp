#include "FolderWatch.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace VornSim
{
namespace
{
// Everything that can make a scenario file appear, change or go; a file copied in place
// shows as modifications and a close, one renamed in as a move.
constexpr uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM
                                  | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t parentEvents = IN_CREATE | IN_MOVED_TO;

std::string parentOf (std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const auto slash = folder.rfind ('/');
    return slash == std::string::npos ? std::string (".") : folder.substr (0, slash == 0 ? 1 : slash);
}
} // namespace

FolderWatch::FolderWatch (std::string folder)
    : m_folder (std::move (folder)),
      m_parent (parentOf (m_folder)),
      m_inotify (m_folder.empty() ? -1 : ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC)),
      m_wakeFd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    const std::lock_guard<std::mutex> lock (m_lock);
    arm();
}

FolderWatch::~FolderWatch()
{
    if (m_inotify >= 0)
        ::close (m_inotify);
    if (m_wakeFd >= 0)
        ::close (m_wakeFd);
}

bool FolderWatch::watchFolder()
{
    m_folderWatch = ::inotify_add_watch (m_inotify, m_folder.c_str(), folderEvents);
    if (m_folderWatch < 0)
        return false;
    m_changed = true;  // files may have arrived before the watch did
    return true;
}

void FolderWatch::arm()
{
    m_watching = m_inotify >= 0;
    if (m_inotify < 0 || m_folderWatch >= 0)
        return;
    // While the parent is watched, only its events say that the folder may be there now: a
    // look in between would try in vain, several times a second for every plug-in.
    if (m_parentWatch >= 0 && ! m_parentStirred)
        return;
    m_parentStirred = false;
    if (watchFolder())
        return;
    if (m_parentWatch < 0)
    {
        m_parentWatch = ::inotify_add_watch (m_inotify, m_parent.c_str(), parentEvents);
        // The folder may have come between the two calls, unseen by the parent's watch.
        if (m_parentWatch >= 0 && watchFolder())
            return;
    }
    if (m_parentWatch < 0)
    {
        // Neither the folder nor its parent can be watched: full looks until one can be (the
        // descriptor stays open, another thread may be waiting on it).
        m_watching = false;
    }
}

void FolderWatch::readEvents()
{
    if (m_inotify < 0)
        return;
    alignas (inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t length = ::read (m_inotify, buffer, sizeof (buffer));
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            if (event->wd == m_folderWatch && (event->mask & IN_IGNORED) != 0)
                m_folderWatch = -1;  // the folder went: wait for it to come back
            else if (event->wd == m_parentWatch && (event->mask & IN_IGNORED) != 0)
                m_parentWatch = -1;
            else if (event->wd == m_parentWatch)
                m_parentStirred = true;
            offset += (ssize_t) (sizeof (inotify_event) + event->len);
        }
        m_changed = true;
    }
    arm();
}

void FolderWatch::wait (int timeoutMs)
{
    int inotify = -1;
    {
        const std::lock_guard<std::mutex> lock (m_lock);
        inotify = m_inotify;  // open for the watch's whole life
    }
    pollfd fds[2] = { { m_wakeFd, POLLIN, 0 }, { inotify, POLLIN, 0 } };
    // After a time-out too: a folder that could not be watched may be there by now.
    if (::poll (fds, inotify >= 0 ? 2 : 1, timeoutMs) > 0 && (fds[0].revents & POLLIN) != 0)
    {
        uint64_t value = 0;
        [[maybe_unused]] const auto got = ::read (m_wakeFd, &value, sizeof (value));
    }
    const std::lock_guard<std::mutex> lock (m_lock);
    readEvents();
}

void FolderWatch::wake()
{
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        [[maybe_unused]] const auto written = ::write (m_wakeFd, &one, sizeof (one));
}

bool FolderWatch::takeChange()
{
    {
        const std::lock_guard<std::mutex> lock (m_lock);
        readEvents();
    }
    return m_changed.exchange (false) || ! isWatching();
}
} // namespace VornSim

#pragma once

// Tells the simulator when its folder may have changed, so that an idle plug-in looks at
// the folder only then instead of listing it several times a second (inotify).

#include <atomic>
#include <mutex>
#include <string>

namespace VornSim
{
class FolderWatch
{
public:
    /** Watches `folder`; while it does not exist, its parent, for the folder to appear. */
    explicit FolderWatch (std::string folder);
    ~FolderWatch();

    /** Whether changes are reported at all; without inotify every look must be a full one. Any thread. */
    bool isWatching() const { return m_watching.load(); }

    /** Waits until something in the folder may have changed, wake() is called, or
        `timeoutMs` passes (-1: no limit). One thread at a time. */
    void wait (int timeoutMs);

    /** Ends a wait at once. Any thread. */
    void wake();

    /** True once per change seen since the last call (and always when not watching); reads
        what inotify holds first, so it needs no waiting thread. Any thread. */
    bool takeChange();

private:
    void arm();          // with m_lock held
    bool watchFolder();  // with m_lock held
    void readEvents();   // with m_lock held

    std::mutex m_lock;  // the inotify descriptor and its watches
    std::string m_folder, m_parent;
    int m_inotify = -1, m_wakeFd = -1;
    int m_folderWatch = -1, m_parentWatch = -1;
    bool m_parentStirred = false;  // the parent had an event since the folder was last tried
    std::atomic<bool> m_watching { false };
    std::atomic<bool> m_changed { true };  // the first look is always a full one

    FolderWatch (const FolderWatch&) = delete;
    FolderWatch& operator= (const FolderWatch&) = delete;
};
} // namespace VornSim

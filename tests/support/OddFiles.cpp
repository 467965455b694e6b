#include "OddFiles.h"
#include "DeadlineScale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Linkora::Test
{
const std::vector<OddFile>& oddFiles()
{
    static const std::vector<OddFile> table {
        { OddFile::Kind::fifo, "fifo", "a FIFO" },
        { OddFile::Kind::folder, "folder", "a folder" },
        { OddFile::Kind::danglingLink, "dangling link", "a symbolic link" },
    };
    return table;
}

const OddFile& linkToDevice()
{
    static const OddFile odd { OddFile::Kind::linkToDevice, "link to a device", "a device" };
    return odd;
}

void placeOddFile (const juce::File& path, const OddFile& odd)
{
    const char* raw = path.getFullPathName().toRawUTF8();
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    switch (odd.kind)
    {
        case OddFile::Kind::fifo: ASSERT_EQ (::mkfifo (raw, 0600), 0) << raw; break;
        case OddFile::Kind::folder: ASSERT_EQ (::mkdir (raw, 0700), 0) << raw; break;
        case OddFile::Kind::danglingLink:
            ASSERT_EQ (::symlink ((path.getFullPathName() + ".nowhere").toRawUTF8(), raw), 0) << raw;
            break;
        case OddFile::Kind::linkToDevice: ASSERT_EQ (::symlink ("/dev/zero", raw), 0) << raw; break;
    }
}

bool oddFileIsInPlace (const juce::File& path, const OddFile& odd)
{
    struct stat info {};
    if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    switch (odd.kind)
    {
        case OddFile::Kind::fifo: return S_ISFIFO (info.st_mode);
        case OddFile::Kind::folder: return S_ISDIR (info.st_mode);
        case OddFile::Kind::danglingLink:
        case OddFile::Kind::linkToDevice: return S_ISLNK (info.st_mode);
    }
    return false;
}

bool finishesInTime (const std::function<void()>& call, const juce::File& path, int timeoutMs)
{
    // Shared with the thread, which may outlive this call when nothing releases it.
    struct Run
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::function<void()> call;

        bool waitFor (long long ms)
        {
            std::unique_lock<std::mutex> lock (mutex);
            return finished.wait_for (lock, std::chrono::milliseconds (ms), [this] { return done; });
        }
    };
    auto run = std::make_shared<Run>();
    run->call = call;
    std::thread thread ([run]
                        {
                            run->call();
                            const std::lock_guard<std::mutex> lock (run->mutex);
                            run->done = true;
                            run->finished.notify_all();
                        });
    const bool inTime = run->waitFor ((long long) (timeoutMs * deadlineScale()));
    // A call blocked in open() on a FIFO goes on once both ends are open: a writer then finds
    // room for its bytes, and a reader finds the end once the ends are closed again. A call
    // may open the FIFO more than once, so this is repeated a few times.
    for (int release = 0; release < 10 && ! run->waitFor (0); ++release)
    {
        const int ends = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        run->waitFor ((long long) (200 * deadlineScale()));
        if (ends >= 0)
            ::close (ends);
    }
    if (run->waitFor (0))
        thread.join();
    else
        thread.detach();   // the test fails; a thread blocked for ever must not hang it too
    return inTime;
}
} // namespace Linkora::Test

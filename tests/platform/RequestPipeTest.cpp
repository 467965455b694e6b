#include "TestSupport.h"
#include "platform/RequestPipe.h"

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Linkora::Test
{
namespace
{
/** Opens a FIFO for reading without waiting, and says whether anything was written into it. */
struct FifoReader
{
    explicit FifoReader (const juce::File& fifo)
        : fd (::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~FifoReader()
    {
        if (fd >= 0)
            ::close (fd);
    }
    bool gotAnything() const
    {
        char byte;
        return fd >= 0 && ::read (fd, &byte, 1) > 0;
    }
    int fd;
};
} // namespace

TEST_F (DataHomeTest, TheRunningInstanceIsAskedThroughItsOwnPipe)
{
    const auto pipe = dataHome.getRoot().getChildFile ("come-forward");
    Platform::RequestPipe channel (pipe);
    ASSERT_GE (channel.getFd(), 0) << channel.getFailure();
    juce::String failure;
    EXPECT_TRUE (Platform::RequestPipe::ask (pipe, failure)) << failure;
    EXPECT_TRUE (channel.takeRequests());
}

TEST_F (DataHomeTest, ASecondStartWritesThroughNothingPlantedInPlaceOfThePipe)
{
    // Someone with write access to the folder replaces the pipe: the second start must not
    // write into whatever the planted entry leads to.
    const auto folder = dataHome.getRoot();
    const auto pipe = folder.getChildFile ("come-forward");
    const auto plainFile = folder.getChildFile ("plain-file");
    const auto otherFifo = folder.getChildFile ("other-fifo");
    ASSERT_TRUE (plainFile.replaceWithText ("untouched"));
    ASSERT_EQ (::mkfifo (otherFifo.getFullPathName().toRawUTF8(), 0600), 0);
    FifoReader otherReader (otherFifo);
    ASSERT_GE (otherReader.fd, 0);

    struct Case
    {
        const char* name;
        std::function<bool()> plant;
        bool isPipeItself;   // then it gets a reader of its own, so that a write would land
    };
    const Case cases[] = {
        { "a link to a plain file", [&] { return plainFile.createSymbolicLink (pipe, true); }, false },
        { "a link to another pipe that somebody reads", [&] { return otherFifo.createSymbolicLink (pipe, true); }, false },
        // Only root can give a file away; elsewhere this case plants nothing and is skipped.
        { "a pipe of another user", [&] {
             return ::geteuid() == 0 && ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0666) == 0
                    && ::chown (pipe.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
         }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ::unlink (pipe.getFullPathName().toRawUTF8());
        if (! c.plant())
        {
            ASSERT_TRUE (c.isPipeItself && ::geteuid() != 0) << "could not plant it";
            continue;
        }
        std::unique_ptr<FifoReader> plantedReader (c.isPipeItself ? new FifoReader (pipe) : nullptr);
        juce::String failure;
        EXPECT_FALSE (Platform::RequestPipe::ask (pipe, failure));
        EXPECT_FALSE (failure.isEmpty());
        EXPECT_FALSE (otherReader.gotAnything());
        EXPECT_FALSE (plantedReader != nullptr && plantedReader->gotAnything());
        EXPECT_EQ (plainFile.loadFileAsString(), "untouched");
    }
    ::unlink (pipe.getFullPathName().toRawUTF8());
}
} // namespace Linkora::Test

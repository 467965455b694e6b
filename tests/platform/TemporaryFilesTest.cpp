/*
 * Checks that creating a private file gives an empty file open to its owner alone, and that a path
 * already taken by a file or by a dangling link is refused, with both left as they were.
 */
#include "TestSupport.h"
#include "platform/TemporaryFiles.h"

#include <sys/stat.h>

namespace Linkora::Test
{
class TemporaryFilesTest : public DataHomeTest
{
};

TEST_F (TemporaryFilesTest, ANewFileIsPrivateAndATakenPathIsNeverReused)
{
    const auto folder = dataHome.getRoot();
    const auto fresh = folder.getChildFile ("fresh.run");
    ASSERT_TRUE (Platform::createNewPrivateFile (fresh));
    EXPECT_EQ (fresh.getSize(), 0);
    struct stat info {};
    ASSERT_EQ (::stat (fresh.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u) << "nobody else may read or change what we will run";

    // A file already there, or a link put there by someone else, is not taken over.
    const auto existing = folder.getChildFile ("existing.run");
    ASSERT_TRUE (existing.replaceWithText ("theirs"));
    EXPECT_FALSE (Platform::createNewPrivateFile (existing));
    EXPECT_EQ (existing.loadFileAsString(), "theirs");

    const auto target = folder.getChildFile ("target");
    const auto link = folder.getChildFile ("link.run");
    // target itself does not exist, so the link dangles: a check that follows links would find the
    // path free, and creating through it would make target.
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    EXPECT_FALSE (Platform::createNewPrivateFile (link));
    EXPECT_FALSE (target.exists()) << "the link must not be followed";
}
} // namespace Linkora::Test

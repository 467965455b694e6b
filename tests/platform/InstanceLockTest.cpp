/*
 * Checks the states a lock on a file or folder can end in: held, held elsewhere, or unavailable
 * because the path cannot be locked at all. Each test builds locks on paths under the fixture's
 * data home and reads their state straight after construction. C++ scopes decide when a holder
 * goes away, so the order in which locks are built and destroyed is part of what is tested.
 */
#include "TestSupport.h"
#include "platform/InstanceLock.h"

namespace Linkora::Test
{
using Platform::InstanceLock;

class InstanceLockTest : public DataHomeTest
{
protected:
    // Only names the path. Some tests let the lock create a file there, others put a folder in its
    // place.
    juce::File lockFile() const { return dataHome.getRoot().getChildFile ("juceAppLock_test"); }
};

TEST_F (InstanceLockTest, FirstHolderGetsTheLockAndASecondSeesAnotherInstance)
{
    InstanceLock first (lockFile());
    EXPECT_TRUE (first.isHeld());
    EXPECT_TRUE (lockFile().existsAsFile());

    // A lock on another open of the same file stands for another process.
    InstanceLock second (lockFile());
    EXPECT_FALSE (second.isHeld());
    EXPECT_TRUE (second.isHeldElsewhere());
    EXPECT_EQ (second.getState(), InstanceLock::State::heldElsewhere);
}

TEST_F (InstanceLockTest, IsFreeAgainOnceTheHolderIsGone)
{
    {
        InstanceLock first (lockFile());
        ASSERT_TRUE (first.isHeld());
    }
    // The first lock was released by its destructor at the closing brace; the file it locked need
    // not be deleted for the next one to succeed.
    InstanceLock next (lockFile());
    EXPECT_TRUE (next.isHeld());
}

TEST_F (InstanceLockTest, AFileThatCannotBeOpenedIsNotAnotherInstance)
{
    const juce::File inMissingFolder = dataHome.getRoot().getChildFile ("no-such-folder/juceAppLock_test");
    const juce::File folderInTheWay = lockFile();
    ASSERT_TRUE (folderInTheWay.createDirectory());

    // Two ways to fail: the parent folder does not exist, or a folder has the file's name. Neither
    // may be reported as another running instance.
    for (const auto& file : { inMissingFolder, folderInTheWay })
    {
        InstanceLock lock (file);
        EXPECT_EQ (lock.getState(), InstanceLock::State::unavailable) << file.getFullPathName();
        EXPECT_FALSE (lock.isHeldElsewhere());
        EXPECT_TRUE (lock.getFailure().isNotEmpty());
    }
}

TEST_F (InstanceLockTest, AFolderIsLockedOnceWhateverLiesInIt)
{
    const juce::File folder = dataHome.getRoot();
    // A folder where the lock file belongs, which no lock file can be taken on.
    ASSERT_TRUE (lockFile().createDirectory());

    {
        InstanceLock first (folder, InstanceLock::Target::folder);
        EXPECT_TRUE (first.isHeld()) << first.getFailure();
        InstanceLock second (folder, InstanceLock::Target::folder);
        EXPECT_TRUE (second.isHeldElsewhere());
        // The lock file beside it is a lock of its own.
        EXPECT_EQ (InstanceLock (folder.getChildFile ("juceAppLock_other")).getState(), InstanceLock::State::held);
    }
    // Both earlier locks on the folder ended with the block, so it can be taken again.
    InstanceLock next (folder, InstanceLock::Target::folder);
    EXPECT_TRUE (next.isHeld());
    EXPECT_EQ (InstanceLock (folder.getChildFile ("no-such-folder"), InstanceLock::Target::folder).getState(),
               InstanceLock::State::unavailable);
}
} // namespace Linkora::Test

/*
 * Drives a routine that returns at each wait and continues from there on the next call. Flow keeps
 * the position in state and that of the nested child in childState, and the LK_ROUTINE macros read
 * and write both. A test calls run() repeatedly, changes flags between calls, and compares the
 * returned status, the stored positions and the recorded steps. Position 0 means idle, which is
 * where a routine ends up after finishing or after an exception.
 */
#include "core/ResumableRoutine.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace Linkora::Test
{
namespace
{
/** A small routine with every kind of wait, recording the steps it takes. */
struct Flow
{
    // Values that state holds while run() is suspended. They differ from each other and from 0,
    // which stands for a start from the top.
    enum { waitForReady = 110, pause = 120, waitForChild = 130 };

    int state = 0;
    // The child has a position of its own because both routines can be suspended at the same time,
    // run() at waitForChild and the child at childPause.
    int childState = 0;
    bool ready = false;
    int childPasses = 0;
    bool throwInChild = false;
    bool throwAfterChildPause = false;
    std::vector<int> steps;

    int child()
    {
        enum { childPause = 10 };
        LK_ROUTINE_BEGIN (childState);
        if (throwInChild)
            throw std::runtime_error ("child failed");
        LK_ROUTINE_YIELD (childState, childPause, routineWaiting);
        // Reached only on the call that resumes the child, so the exception starts from a stored,
        // non-zero position.
        if (throwAfterChildPause)
            throw std::runtime_error ("child failed after its wait");
        ++childPasses;
        LK_ROUTINE_END (childState);
    }

    int run()
    {
        LK_ROUTINE_BEGIN (state);
        steps.push_back (1);
        // Returns only while ready is false. If it is already true, the same call goes on to step
        // 2 and stops at the pause.
        LK_ROUTINE_WAIT_UNTIL (state, waitForReady, ready);
        steps.push_back (2);
        LK_ROUTINE_YIELD (state, pause, routineWaiting);
        steps.push_back (3);
        // A waiting child makes run() return routineCalleeRunning, not the child's own
        // routineWaiting. The next run() enters child() again, and step 4 follows once the child
        // is done.
        LK_ROUTINE_CALL (state, waitForChild, child());
        steps.push_back (4);
        LK_ROUTINE_END (state);
    }
};
} // namespace

TEST (ResumableRoutine, ResumesAtTheWaitPointItStoppedAt)
{
    Flow flow;
    EXPECT_EQ (flow.run(), routineWaiting);
    EXPECT_EQ (flow.state, Flow::waitForReady);
    EXPECT_EQ (flow.run(), routineWaiting);  // still not ready: no step repeated
    EXPECT_EQ (flow.steps, std::vector<int> ({ 1 }));

    flow.ready = true;
    EXPECT_EQ (flow.run(), routineWaiting);
    EXPECT_EQ (flow.state, Flow::pause);
    EXPECT_EQ (flow.run(), routineCalleeRunning);  // the child yields once
    EXPECT_EQ (flow.state, Flow::waitForChild);
    EXPECT_EQ (flow.run(), routineDone);
    EXPECT_EQ (flow.state, 0);
    EXPECT_EQ (flow.childState, 0);
    EXPECT_EQ (flow.childPasses, 1);
    EXPECT_EQ (flow.steps, std::vector<int> ({ 1, 2, 3, 4 }));

    // Idle again: the next call starts from the top.
    flow.steps.clear();
    // The flag ready is still true, so one call passes the first wait and records both 1 and 2.
    EXPECT_EQ (flow.run(), routineWaiting);
    EXPECT_EQ (flow.steps, std::vector<int> ({ 1, 2 }));
}

TEST (ResumableRoutine, AnExceptionResetsEveryRoutineItPassesThrough)
{
    Flow flow;
    flow.ready = true;
    flow.throwInChild = true;
    EXPECT_EQ (flow.run(), routineWaiting);  // at the pause
    // The child throws before its own wait, while run() is already past its pause. The position of
    // run() must go back to 0 as well, or the next call would resume in the middle.
    EXPECT_THROW (flow.run(), std::runtime_error);
    EXPECT_EQ (flow.state, 0);
    EXPECT_EQ (flow.childState, 0);

    flow.throwInChild = false;
    flow.steps.clear();
    EXPECT_EQ (flow.run(), routineWaiting);
    EXPECT_EQ (flow.steps, std::vector<int> ({ 1, 2 }));
}

TEST (ResumableRoutine, AnExceptionFromALaterWaitPointOfACalledRoutineResetsBoth)
{
    Flow flow;
    flow.ready = true;
    EXPECT_EQ (flow.run(), routineWaiting);        // at the pause
    EXPECT_EQ (flow.run(), routineCalleeRunning);  // the child waits at its own point
    ASSERT_EQ (flow.state, Flow::waitForChild);
    // Guards the checks below: the child must really be suspended, or finding 0 after the
    // exception would prove nothing.
    ASSERT_NE (flow.childState, 0);

    flow.throwAfterChildPause = true;
    EXPECT_THROW (flow.run(), std::runtime_error);
    EXPECT_EQ (flow.state, 0);
    EXPECT_EQ (flow.childState, 0);

    // Both start afresh: the child waits once more instead of resuming past its wait.
    flow.throwAfterChildPause = false;
    flow.steps.clear();
    EXPECT_EQ (flow.run(), routineWaiting);
    EXPECT_EQ (flow.run(), routineCalleeRunning);
    EXPECT_EQ (flow.run(), routineDone);
    EXPECT_EQ (flow.steps, std::vector<int> ({ 1, 2, 3, 4 }));
    // The pass that threw did not get as far as the increment, so only the complete one counts.
    EXPECT_EQ (flow.childPasses, 1);
}
} // namespace Linkora::Test

#pragma once

// Resumable routines: long device and web flows written as straight code that returns
// while it waits and continues at the same place on its next call.
//
// A routine keeps the point where it waits in a state word (an int; 0 = idle). It returns
// non-zero while it still runs and 0 once it is done; the caller calls it again on its next
// timer tick. Values that must survive a wait live outside the function (statics or
// members), since locals do not survive the return.
//
//     int SomeModel::syncProtoThread()
//     {
//         enum { waitForAnswer = 210, waitForUpload = 230 };   // named wait points
//         LK_ROUTINE_BEGIN (m_syncState);
//         m_request = startRequest();
//         LK_ROUTINE_WAIT_UNTIL (m_syncState, waitForAnswer, m_request->isDone());
//         LK_ROUTINE_CALL (m_syncState, waitForUpload, uploadProtoThread());
//         LK_ROUTINE_END (m_syncState);
//     }
//
// An exception that leaves a routine sets its state word back to 0, so that the next call
// starts it afresh. The body runs inside a switch: a wait point cannot sit inside another
// switch of the routine, and a local whose initialisation a wait point skips must be
// declared in a block that ends before that wait.

#include <exception>

namespace Linkora
{
/** What a routine answers. */
enum RoutineResult
{
    routineDone = 0,
    routineWaiting = 2,         // at one of its own wait points
    routineCalleeRunning = 4,   // a routine that it called still runs
    routineAlreadyRunning = 32, // re-entered while it runs further up the stack: nothing done
    routineQuittingOnDetach = 64, // the program quits because the device went: nothing done
    routineHoldingDeviceError = 128
};

/** Sets the state word back to 0 when an exception leaves the routine. */
class RoutineExceptionGuard
{
public:
    explicit RoutineExceptionGuard (int& state) noexcept : m_state (state), m_exceptions (std::uncaught_exceptions()) {}
    ~RoutineExceptionGuard()
    {
        if (std::uncaught_exceptions() > m_exceptions)
            m_state = 0;
    }

    RoutineExceptionGuard (const RoutineExceptionGuard&) = delete;
    RoutineExceptionGuard& operator= (const RoutineExceptionGuard&) = delete;

private:
    int& m_state;
    int m_exceptions;
};
} // namespace Linkora

/** Starts the routine's body, jumping to the wait point stored in `state`. */
#define LK_ROUTINE_BEGIN(state)                                  \
    ::Linkora::RoutineExceptionGuard lkRoutineGuard_ (state);   \
    switch (state)                                               \
    {                                                            \
        case 0:

/** Waits at `point` (a non-zero constant) until `condition` holds, answering `result` meanwhile. */
#define LK_ROUTINE_WAIT_UNTIL_ANSWERING(state, point, condition, result) \
    do                                                                  \
    {                                                                   \
        (state) = (point);                                              \
        [[fallthrough]];                                                \
        case (point):                                                   \
            if (! (condition))                                          \
                return (result);                                        \
    } while (0)

/** Waits at `point` until `condition` holds; answers 2 meanwhile. */
#define LK_ROUTINE_WAIT_UNTIL(state, point, condition) \
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (state, point, condition, ::Linkora::routineWaiting)

/** A place where the routine can be made to continue by setting its state word to `point`
    from outside (for example after a failure was handled). */
#define LK_ROUTINE_ENTRY(point) \
    [[fallthrough]];            \
    case (point):

/** Returns `result` once and continues after this point on the next call. */
#define LK_ROUTINE_YIELD(state, point, result) \
    do                                         \
    {                                          \
        (state) = (point);                     \
        return (result);                       \
        case (point):;                         \
    } while (0)

/** Runs another routine to its end: answers 4 while `call` answers non-zero. */
#define LK_ROUTINE_CALL(state, point, call)            \
    do                                                 \
    {                                                  \
        (state) = (point);                             \
        [[fallthrough]];                               \
        case (point):                                  \
            if ((call) != 0)                           \
                return ::Linkora::routineCalleeRunning; \
    } while (0)

/** Ends the body: the routine is idle again and answers 0. */
#define LK_ROUTINE_END(state) \
    }                         \
    (state) = 0;              \
    return ::Linkora::routineDone

/** Leaves the routine early: idle again, answers 0. */
#define LK_ROUTINE_EXIT(state) \
    do                         \
    {                          \
        (state) = 0;           \
        return ::Linkora::routineDone; \
    } while (0)

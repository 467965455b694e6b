/*
 * Carries out a device's commands on a thread of its own and shows their state to other threads
 * through atomics. startCommand() leaves a name and an input set under m_commandLock and wakes
 * run(), which hands them to the plug-in. The end comes from the plug-in's return value, from
 * progress() or from a time-out in poll(), and moveCommandState() lets the first one win. The
 * object lives by its reference count, and the last release() ends the thread before deletion.
 * Sensor records are rebuilt from the band and from the StateStore's tree, under the store's lock.
 */
#include "Device.h"
#include "AttributeKeys.h"
#include "Emped.h"
#include "EmpedWorkout.h"
#include "core/FileBounds.h"
#include "core/StateStore.h"
#include "core/Language.h"
#include "core/Log.h"
#include "platform/OutsideText.h"
#include "platform/RegularFiles.h"
#include "platform/ThreadStarts.h"
#include "core/TimeHelpers.h"
#include "vorn/VornAttributeSet.h"

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace Linkora
{
static constexpr const char* kLogSource = "Device";

namespace
{
// Empty when there is no device, no such attribute or no value, so a missing part of the kind name
// leaves a gap between two dots instead of failing.
juce::String lowerAttribute (VornDevice_I* device, const char* key)
{
    VornAttributeValue_I* value = nullptr;
    if (device == nullptr || device->getAttributeValue (key, &value) != VornResult_Success || value == nullptr)
        return {};
    // Takes over the reference that getAttributeValue handed out and gives it back on return,
    // after the text has been made.
    auto held = VornObjectPtr<VornAttributeValue_I>::adopt (value);
    return Device::textOfValue (value).toLowerCase();
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not, since it divides by 100 but not by
// 400.
bool isLeapYear (int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; getDateOfBirth() checks that before it
// calls.
int daysInMonth (int year, int month)
{
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear (year) ? 29 : days[month - 1];
}

/** Milliseconds from start to now on the wrapping counter. The poller reads the clock before it
    looks at the state: a command (or the attach) that starts in between has a start a moment
    after that "now", which is no time at all, not a wrapped four billion. */
juce::uint32 elapsedSince (juce::uint32 start, juce::uint32 now)
{
    // Unsigned subtraction survives the wrap of the counter: start 4294967290 and now 10 give 16
    // ms. With start 1000 and now 998 it gives 4294967294, which lies in the upper half of the
    // range and is therefore taken as 0.
    const juce::uint32 elapsed = now - start;
    return elapsed > std::numeric_limits<juce::uint32>::max() / 2 ? 0 : elapsed;
}

// The set goes on to startCommand(), which takes it over even when it refuses the command, so the
// callers here do not release it.
VornPluginCommon::VornAttributeSet* newInputSet()
{
    return new VornPluginCommon::VornAttributeSet (VornAccess_All);
}

/** Destructions that have begun and not ended, process-wide. */
struct PendingDestroys
{
    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock; endDestroy() signals changed after each decrement.
    int count = 0;
};

PendingDestroys& pendingDestroys()
{
    // Never deleted: a hand-over thread may end after static destruction has begun.
    static auto* pending = new PendingDestroys();
    return *pending;
}

// Must be matched by one endDestroy() on each path out of the destruction, also where the device
// is left alive; otherwise waitForPendingDestroys() could end only by its time-out.
void beginDestroy()
{
    auto& pending = pendingDestroys();
    std::lock_guard<std::mutex> lock (pending.lock);
    ++pending.count;
}

void endDestroy()
{
    auto& pending = pendingDestroys();
    {
        // The lock is let go before the notification, so a woken waiter can take it at once.
        std::lock_guard<std::mutex> lock (pending.lock);
        --pending.count;
    }
    pending.changed.notify_all();
}
} // namespace

// Takes over the caller's reference to the plug-in device: it is not retained here, yet the
// destructor releases it.
Device::Device (VornDevice_I* pluginDevice) : juce::Thread ("device"), m_devicePointer (pluginDevice)
{
    rebuildFullName();
    LK_LOG (LogDebug, "Device::Device m_deviceFullName=%s", getKindName().toRawUTF8());
    // While the state is stateAttaching, poll() measures the attach time-out from this moment.
    m_startTime = juce::Time::getMillisecondCounter();
}

// False means that the thread is not running yet, not that the device is lost: later calls of
// poll() try again through retryCommandThread().
bool Device::startCommandThread()
{
    const std::lock_guard<std::mutex> lock (m_threadStartLock);
    return startThreadLocked();
}

// The caller holds m_threadStartLock. A thread that already runs counts as started.
bool Device::startThreadLocked()
{
    m_threadStartPending = false;
    if (isThreadRunning() || Platform::startThread (*this))
        return true;
    LK_LOG (LogError, "Device::startCommandThread the device thread of %p could not be started (no thread to be had): it is started again in %u ms\n",
            (void*) this, (unsigned) threadStartRetryMs);
    // The time is stored before the flag is raised, because retryCommandThread() first reads both
    // without the lock: once it sees the flag, it must find the time of this failure and not that
    // of an earlier one.
    m_threadStartFailedAt = juce::Time::getMillisecondCounter();
    m_threadStartPending = true;
    return false;
}

void Device::retryCommandThread (juce::uint32 now)
{
    // Tested without the lock, so a poll with nothing to retry costs two atomic reads at most.
    if (! m_threadStartPending.load() || elapsedSince (m_threadStartFailedAt.load(), now) < threadStartRetryMs)
        return;
    // Under the lock, so that a stop either comes first (and no start follows) or after the start.
    const std::lock_guard<std::mutex> lock (m_threadStartLock);
    // Asked again under the lock: a stop may have cleared the flag since the first test, and its
    // thread must not be started after it.
    if (m_threadStartPending.load() && startThreadLocked())
        LK_LOG (LogInfo, "Device::startCommandThread the device thread of %p started\n", (void*) this);
}

Device::~Device()
{
    // release() deletes a device only once its thread has ended; this bounded stop covers a
    // device deleted any other way. The thread is never killed: that would leave the
    // plug-in in an unknown state.
    signalThreadShouldExit();
    // Wakes run() from its idle wait, so that it sees the exit flag at once instead of after
    // idleWaitMs.
    notify();
    if (! waitForThreadToExit (threadStopWaitMs))
        LK_LOG (LogError, "Device::~Device the device thread of %p is still in the plug-in\n", (void*) this);
    // Nobody else holds the device any more, so its records need no lock (and the store may
    // already be gone at shutdown).
    m_empeds.clear();

    {
        // An input set that was posted but not yet taken by run() still belongs to the device.
        // run() empties the member when it takes the set, so none is released twice.
        std::lock_guard<std::mutex> lock (m_commandLock);
        if (m_commandInput != nullptr)
            m_commandInput->release();
        m_commandInput = nullptr;
    }
    if (m_devicePointer != nullptr)
    {
        LK_LOG (LogDebug, "%s calling TorvaneDevice(%p)::release() during destruction", "Linkora::Device::~Device",
                (void*) m_devicePointer);
        m_devicePointer->release();
    }
}

//==============================================================================
int Device::retain()
{
    // Test and increment share one lock, so a retain() that races the last release() either comes
    // first and keeps the device alive or gets -1.
    const juce::ScopedLock lock (m_countLock);
    if (m_referenceCount < 1)
        return -1;  // a released device is never revived
    return ++m_referenceCount;
}

void Device::destroy (Device* device)
{
    // The command thread ends before any part of the object goes: it calls run() through
    // the object's virtual table, which the derived destructors rewrite. A device cannot
    // join its own thread (its last reference may go on that thread, when the plug-in drops
    // the listener inside doCommand), and a thread inside a plug-in call may take long: in
    // both cases another thread finishes the job, so the releasing thread never blocks for
    // long. The pending count lets shutdown wait for such hand-overs.
    beginDestroy();
    {
        // With the start lock held, a retry from poll() has either started the thread already, and
        // the signal below reaches it, or it will find the flag cleared and start nothing.
        const std::lock_guard<std::mutex> lock (device->m_threadStartLock);
        device->m_threadStartPending = false;
    }
    device->signalThreadShouldExit();
    device->notify();
    const bool onOwnThread = juce::Thread::getCurrentThread() == static_cast<juce::Thread*> (device);
    if (! onOwnThread && device->waitForThreadToExit (threadStopWaitMs))
    {
        // Deleted before the count goes down, so that whoever waits for zero knows that the
        // destructors have run.
        delete device;
        endDestroy();
        return;
    }
    LK_LOG (LogDebug, "release: device %p finishes its destruction once its thread has ended\n", (void*) device);
    // The bare pointer stays valid for the helper thread: the reference count is zero, so retain()
    // refuses newcomers, and finishDestroy() is the one left to delete the object.
    if (Platform::startDetachedThread ("device destruction", [device] { finishDestroy (device); }))
        return;
    // Without a helper thread another thread can do the waiting itself, at the price of blocking
    // for as long as finishDestroy() allows. The device's own thread cannot, as it would wait for
    // its own end.
    if (! onOwnThread)
    {
        LK_LOG (LogError, "release: no thread for the destruction of device %p: this thread waits for its device thread\n", (void*) device);
        finishDestroy (device);
        return;
    }
    // Deleting it here would free the object under its own running thread: it stays.
    LK_LOG (LogError, "release: no thread for the destruction of device %p, released on its own thread: the device is not destroyed\n",
            (void*) device);
    // Counted as ended although the object remains, since no later step would lower the count.
    endDestroy();
}

// Runs on any thread but the device's own. It either deletes the device or gives up and leaves it
// alive, and calls endDestroy() in both cases.
void Device::finishDestroy (Device* device)
{
    // A command may stay in the plug-in for as long as its own limit, so the wait grows with the
    // last limit posted: a limit of 20000 ms gives 20000 plus threadStopMarginMs.
    const juce::uint32 bound = device->m_timeLimit.load() + threadStopMarginMs;
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    // Waits in steps of 100 ms, so the bound is overrun by about one step at most.
    while (! device->waitForThreadToExit (100))
    {
        // The plain unsigned difference is enough here, unlike in elapsedSince(): this thread read
        // start itself, before now, and the subtraction copes with the counter's wrap.
        if (juce::Time::getMillisecondCounter() - start > bound)
        {
            // Deleting it now would free the object under a running thread: it stays.
            LK_LOG (LogError, "release: gave up after %u ms waiting for the device thread of %p to leave the plug-in; "
                              "the device is not destroyed\n",
                    bound, (void*) device);
            endDestroy();
            return;
        }
    }
    delete device;
    endDestroy();
}

// A snapshot: the count may have changed by the time the caller looks at it.
int Device::getPendingDestroyCount()
{
    auto& pending = pendingDestroys();
    std::lock_guard<std::mutex> lock (pending.lock);
    return pending.count;
}

bool Device::waitForPendingDestroys (int timeoutMs)
{
    auto& pending = pendingDestroys();
    std::unique_lock<std::mutex> lock (pending.lock);
    // The condition is tested before the first wait and after each wake-up, so a count of zero
    // returns true at once and a stray wake-up ends nothing. True says that no destruction is
    // still pending; a device that finishDestroy() gave up on no longer counts.
    return pending.changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return pending.count == 0; });
}

int Device::release()
{
    int count = 0;
    {
        // A call on a device whose count is already zero gets -1 and does not start a second
        // destruction.
        const juce::ScopedLock lock (m_countLock);
        if (m_referenceCount < 1)
            return -1;
        count = --m_referenceCount;
    }
    // Done after m_countLock has been let go, because the lock is a member of the object that
    // destroy() may delete.
    if (count == 0)
    {
        LK_LOG (LogDebug, "release destroying device %p\n", (void*) this);
        destroy (this);
    }
    // The local copy is returned, since the device may be gone by now.
    return count;
}

int Device::getReferenceCount() const
{
    const juce::ScopedLock lock (m_countLock);
    return m_referenceCount;
}

// A successful query adds a reference, which the caller has to give back with release(). A refusal
// sets *out to null, except when out itself is null.
VornResultType Device::getInterface (const char* name, void** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    if (name != nullptr && (std::strcmp (name, VORN_IID_PROGRESS_LISTENER) == 0 || std::strcmp (name, VORN_IID_OBJECT) == 0))
    {
        // A device whose last reference has gone answers as if it did not know the interface, so
        // the plug-in cannot get hold of an object under destruction.
        if (retain() < 0)
        {
            *out = nullptr;
            return VornResult_UnknownInterface;
        }
        // Each name needs its own cast: with several base classes the listener part and the object
        // part may lie at different addresses, and the void pointer keeps no type to correct that
        // later.
        if (std::strcmp (name, VORN_IID_PROGRESS_LISTENER) == 0)
            *out = static_cast<VornCommandProgressListener_I*> (this);
        else
            *out = static_cast<VornObject_I*> (this);
        return VornResult_Success;
    }
    *out = nullptr;
    return VornResult_UnknownInterface;
}

//==============================================================================
bool Device::startCommand (const char* command, VornAttributeSet_I* input, juce::uint32 timeLimitMs)
{
    {
        std::lock_guard<std::mutex> lock (m_commandLock);
        // m_startCommand is true from the posting until run() takes the command, so one command at
        // most waits here.
        if (m_startCommand)
        {
            jassertfalse;  // "!m_startCommand": the last command has not been taken yet
            LK_LOG (LogError, "Device::startCommand refused '%s': '%s' is still pending\n", command != nullptr ? command : "",
                    m_command != nullptr ? m_command : "");
            // The input set is taken over by the call itself, so a refusal has to release it too.
            if (input != nullptr)
                input->release();
            return false;
        }
        m_commandInput = input;
        // The pointer is kept, not the text: it must stay valid for as long as the name can be
        // asked for. The calls in this file pass string literals.
        m_command = command;
        // Start time and limit are stored before the state becomes stateRunning. poll() reads them
        // without m_commandLock, and would otherwise measure the new command against the times of
        // the one before.
        m_startTime = juce::Time::getMillisecondCounter();
        m_timeLimit = timeLimitMs;
        m_commandState = stateRunning;
        m_progressFraction = 0.0f;
        m_progressCount = 0;
        m_startCommand = true;
    }
    notify();
    return true;
}

// The pending retry is cancelled first, so that poll() does not bring the thread back after the
// stop. False means that the thread still runs, for instance inside a plug-in call; it is not
// killed.
bool Device::stopCommandThread (int timeoutMs)
{
    {
        const std::lock_guard<std::mutex> lock (m_threadStartLock);
        m_threadStartPending = false;
    }
    signalThreadShouldExit();
    notify();
    return waitForThreadToExit (timeoutMs);
}

bool Device::isBusy() const
{
    const int state = m_commandState.load();
    // Anything but done and error counts as busy, attaching included. A detached device is not
    // busy whatever its state, which lets loops such as the one in setTimeFromHost() end when the
    // device goes away.
    return state != stateDone && state != stateError && ! m_detached.load();
}

// Still gives the name after the command has ended; empty before the first command.
juce::String Device::getCommandName() const
{
    std::lock_guard<std::mutex> lock (m_commandLock);
    return m_command != nullptr ? juce::String (m_command) : juce::String();
}

// Gives the fallback when there is no result set or no reason in it, the reason's text when it is
// a text, and an empty string when it is of another type. As a side effect it stores the error
// code, if the set holds one. The set itself stays with the caller.
juce::String Device::takeErrorFromResult (VornAttributeSet_I* resultSet, const char* fallback)
{
    juce::String message (fallback);
    if (resultSet == nullptr)
        return message;
    int code = 0;
    if (resultSet->getAttributeAsSInteger (Keys::errorCode, &code) == VornResult_Success)
        m_errorCode = code;
    VornAttributeValue_I* reason = nullptr;
    if (resultSet->getAttributeValue (Keys::errorReason, &reason) == VornResult_Success && reason != nullptr)
    {
        auto held = VornObjectPtr<VornAttributeValue_I>::adopt (reason);
        message = reason->isText() ? textOfValue (reason) : juce::String();
    }
    return message;
}

void Device::run()
{
    while (! threadShouldExit())
    {
        // Returns false after idleWaitMs without a notify(). A notify() that comes while a command
        // is still inside the plug-in is kept by the thread's event, so the next wait returns at
        // once and the newly posted command is not missed.
        if (! wait (idleWaitMs))
            continue;
        if (threadShouldExit())
            break;

        const char* command = nullptr;
        VornAttributeSet_I* input = nullptr;
        {
            std::lock_guard<std::mutex> lock (m_commandLock);
            // A wake-up need not bring a command, so the flag decides and not the notification.
            if (! m_startCommand)
                continue;
            jassert (m_command != nullptr);
            command = m_command;
            input = m_commandInput;
            // From here the set belongs to this round of the loop; left in the member, the
            // destructor would release it a second time.
            m_commandInput = nullptr;
            m_startCommand = false;
        }
        if (command == nullptr)
        {
            // With no name there is nothing to hand to the plug-in, and the set has no other owner
            // left.
            if (input != nullptr)
                input->release();
            continue;
        }

        // The reference that the plug-in holds for as long as it needs the listener. A device
        // whose last reference has gone is being destroyed: it must not hand itself out.
        if (threadShouldExit() || retain() < 0)
        {
            if (input != nullptr)
                input->release();
            break;
        }
        LK_LOG (LogDebug, "Device::run doCommand(\"%s\", ...)", command);
        VornAttributeSet_I* resultSet = nullptr;
        // Passes this as the listener, together with the reference taken just above, which the
        // plug-in gives back through release(). VornResult_Async means that the command goes on
        // after the call returns and that progress() reports its end.
        const VornResultType result = m_devicePointer->doCommand (command, input, &resultSet, this);

        if (result == VornResult_Success)
        {
            // Moves from stateRunning alone: if progress() or a time-out ended the command while
            // the call was still under way, that outcome stands.
            moveCommandState (stateRunning, stateDone);
        }
        else if (result != VornResult_Async && getCommandState() == stateRunning)
        {
            // Reads the error code into m_errorCode before the state moves, so that a thread which
            // sees stateError finds the code in place.
            const juce::String message = takeErrorFromResult (resultSet, "");
            moveCommandState (stateRunning, stateError);
            LK_LOG (LogError, "Device::run doCommand error code=%d, message='%s', result = %d, command '%s'", m_errorCode.load(),
                    message.toRawUTF8(), (int) result, command);
        }
        // The result set is ours after the call, whatever the result was; takeErrorFromResult()
        // merely reads it.
        if (resultSet != nullptr)
            resultSet->release();
    }
}

void Device::progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* resultSet)
{
    // The report brings a reference to its result set, which is given back on each way out, the
    // early return included.
    auto held = VornObjectPtr<VornAttributeSet_I>::adopt (resultSet);
    // Three of four gives a fraction of 0.75. Count and fraction are taken over even when the
    // command has already ended; the state is not.
    m_progressCount = current;
    // A total of 0 reports no measurable progress; the fraction stays a finite value.
    if (total > 0)
        m_progressFraction = (float) current / (float) total;

    // Only a running command ends here; the time-out in poll() may end it at the same moment,
    // so the state moves only from running, and only one of them wins.
    if (m_commandState.load() != stateRunning)
        return;
    if (result == VornResult_Success)
    {
        // Set before the state moves, so that a reader who sees stateDone also sees a full bar,
        // even when the last report had a total of 0.
        m_progressFraction = 1.0f;
        moveCommandState (stateRunning, stateDone);
    }
    else if (result != VornResult_Async)
    {
        const juce::String message = takeErrorFromResult (resultSet, "Device::progress unknown error");
        if (moveCommandState (stateRunning, stateError))
            LK_LOG (LogError, "Device::progress error code=%d, message='%s', state = %d", m_errorCode.load(), message.toRawUTF8(),
                    (int) result);
    }
}

// One atomic step compares and sets. If progress() and the time-out in poll() both try to leave
// stateRunning, the second finds another state, gets false and skips its log line.
bool Device::moveCommandState (CommandState from, CommandState to)
{
    int expected = (int) from;
    return m_commandState.compare_exchange_strong (expected, (int) to);
}

void Device::poll()
{
    poll (juce::Time::getMillisecondCounter());
}

// Has to be called regularly: time-outs, the end of attaching and a new try at starting the thread
// all happen here and nowhere else in this class's code. The caller supplies the time, on the same
// clock as juce::Time::getMillisecondCounter().
void Device::poll (juce::uint32 now)
{
    // Comes before the switch because a missing thread has to be retried in whatever state the
    // device is.
    retryCommandThread (now);
    switch (m_commandState.load())
    {
        case stateAttaching:
            // A command posted meanwhile has left attaching behind: the state moves only from it.
            if (getAttributeAsString (Keys::deviceState).equalsIgnoreCase ("ready"))
            {
                // The constructor read the names before the device was known to be ready, so they
                // are read again, and before the state moves: whoever sees stateDone gets the new
                // name.
                rebuildFullName();
                LK_LOG (LogDebug, "full name = <%s>", getKindName().toRawUTF8());
                moveCommandState (stateAttaching, stateDone);
            }
            else if (elapsedSince (m_startTime.load(), now) > attachTimeoutMs)
            {
                // Stored before the state moves, as a reader looks at the code once it sees
                // stateError.
                m_errorCode = errorAttachTimeout;
                if (moveCommandState (stateAttaching, stateError))
                    LK_LOG (LogError, "Error %d: attach timeout", errorAttachTimeout);
            }
            break;

        case stateRunning:
        {
            // Read once, so the log shows the numbers that were compared. The limit itself is
            // still in time: with start 1000 and limit 5000 the command passes at 6000 and times
            // out at 6001.
            const juce::uint32 start = m_startTime.load(), limit = m_timeLimit.load();
            if (elapsedSince (start, now) > limit)
            {
                // The time-out changes the state and does not interrupt the plug-in: run() may
                // stay inside doCommand(), and a late result that finds stateError leaves it as it
                // is.
                m_errorCode = errorExecuteTimeout;
                if (moveCommandState (stateRunning, stateError))
                    LK_LOG (LogError, "Error %d: execute timeout - command '%s', now %u, start %u, timeout %u", errorExecuteTimeout,
                        getCommandName().toRawUTF8(), now, start, limit);
            }
            break;
        }

        default:
            break;
    }
}

//==============================================================================
void Device::getError (int& kind, int& code) const
{
    kind = m_errorKind.load();
    code = m_errorCode.load();
}

// Leaves the command state alone, so isBusy() does not change. The command failures and time-outs
// above set the code without touching the kind.
void Device::setError (int kind, int code)
{
    m_errorKind = kind;
    m_errorCode = code;
}

//==============================================================================
VornObjectPtr<VornAttributeValue_I> Device::getAttributeValue (const char* key) const
{
    // The result may be null even after a successful call, if the plug-in gave no value, so
    // callers test the pointer.
    VornAttributeValue_I* value = nullptr;
    if (m_devicePointer == nullptr || m_devicePointer->getAttributeValue (key, &value) != VornResult_Success)
        return {};
    return VornObjectPtr<VornAttributeValue_I>::adopt (value);
}

// The default stands for a missing value, not for an empty one: an attribute that exists with an
// empty text gives an empty string. A value that is not a text is taken byte by byte and not
// formatted as a number.
juce::String Device::getAttributeAsString (const char* key, const juce::String& defaultValue) const
{
    auto value = getAttributeValue (key);
    if (value == nullptr)
        return defaultValue;
    return textOfValue (value.get());
}

// Accepts null. A text stored as "Anna" with its terminating zero has size 5 and gives 4
// characters; without the zero it has size 4 and gives the same 4.
juce::String Device::textOfValue (VornAttributeValue_I* value)
{
    const char* data = value != nullptr ? value->getData() : nullptr;
    const unsigned int size = value != nullptr ? value->getSize() : 0;
    if (data == nullptr || size == 0)
        return {};
    // Texts are stored with their terminating zero, binary values may have none: nothing
    // beyond the value's size is ever read.
    const size_t length = value->isText() ? ::strnlen (data, size) : (size_t) size;
    return textFromOutside (data, length);
}

// No device and a failed read both give the default, so the caller cannot tell it from a stored
// value that happens to be equal. The three number getters below work the same way; where the
// difference matters, ask the plug-in directly, as gatherDiagnostics() does.
bool Device::getAttributeAsBoolean (const char* key, bool defaultValue) const
{
    bool value = false;
    return m_devicePointer != nullptr && m_devicePointer->getAttributeAsBoolean (key, &value) == VornResult_Success
               ? value
               : defaultValue;
}

unsigned int Device::getAttributeAsUInteger (const char* key, unsigned int defaultValue) const
{
    unsigned int value = 0;
    return m_devicePointer != nullptr && m_devicePointer->getAttributeAsUInteger (key, &value) == VornResult_Success
               ? value
               : defaultValue;
}

int Device::getAttributeAsSInteger (const char* key, int defaultValue) const
{
    int value = 0;
    return m_devicePointer != nullptr && m_devicePointer->getAttributeAsSInteger (key, &value) == VornResult_Success
               ? value
               : defaultValue;
}

double Device::getAttributeAsReal (const char* key, double defaultValue) const
{
    double value = 0.0;
    return m_devicePointer != nullptr && m_devicePointer->getAttributeAsReal (key, &value) == VornResult_Success
               ? value
               : defaultValue;
}

// True means that the plug-in accepted the value; false covers a missing device as well as a
// refusal. The other setters keep the same rule.
bool Device::setAttributeFromString (const char* key, const juce::String& value)
{
    return m_devicePointer != nullptr
           && m_devicePointer->setAttributeFromText (key, value.toRawUTF8(), VornAccess_All) == VornResult_Success;
}

bool Device::setAttributeFromBoolean (const char* key, bool value)
{
    return m_devicePointer != nullptr && m_devicePointer->setAttributeFromBoolean (key, value, VornAccess_All) == VornResult_Success;
}

bool Device::setAttributeFromUInteger (const char* key, unsigned int value)
{
    return m_devicePointer != nullptr && m_devicePointer->setAttributeFromUInteger (key, value, VornAccess_All) == VornResult_Success;
}

bool Device::setAttributeFromSInteger (const char* key, int value)
{
    return m_devicePointer != nullptr && m_devicePointer->setAttributeFromSInteger (key, value, VornAccess_All) == VornResult_Success;
}

bool Device::setAttributeFromReal (const char* key, double value)
{
    return m_devicePointer != nullptr && m_devicePointer->setAttributeFromReal (key, value, VornAccess_All) == VornResult_Success;
}

// The plug-in takes the size as an unsigned int, so the block must be small enough for that type
// to hold its size.
bool Device::setAttributeFromBinary (const char* key, const void* data, size_t size)
{
    return m_devicePointer != nullptr
           && m_devicePointer->setAttributeFromBinary (key, static_cast<const char*> (data), (unsigned int) size, VornAccess_All)
                  == VornResult_Success;
}

// On false the vector keeps its old content. An existing binary attribute without bytes is a
// success and empties it.
bool getBinaryAttribute (const Device& device, const char* key, std::vector<juce::uint8>& bytes)
{
    // The type is asked first: the value of a text or number attribute has bytes as well,
    // which must not pass for binary data.
    VornDevice_I* set = device.getPluginDevice();
    if (set == nullptr || key == nullptr || set->getAttributeType (key) != VornDataType_Binary)
        return false;
    auto value = device.getAttributeValue (key);
    if (value == nullptr)
        return false;
    const auto* data = reinterpret_cast<const juce::uint8*> (value->getData());
    const unsigned int size = value->getSize();
    if (data == nullptr || size == 0)
        bytes.clear();
    else
        bytes.assign (data, data + size);
    return true;
}

bool Device::setWorkoutRawFromFile (const juce::File& file, juce::int64* size)
{
    const auto read = Platform::readRegularFile (file, FileBounds::workoutRaw);
    // A refusal is logged with its reason; a file that could not be read for another reason gives
    // false without a message from here.
    if (read.isRefusal())
        LK_LOG (LogWarning, "Workouts file %s not read: it is %s\n", file.getFullPathName().toRawUTF8(), read.reason.toRawUTF8());
    if (! read.wasRead())
        return false;
    // Filled in as soon as the file has been read, so it holds the file's size even when the
    // plug-in then refuses the data and the method returns false.
    if (size != nullptr)
        *size = (juce::int64) read.bytes.getSize();
    return setAttributeFromBinary (Keys::workoutRaw, read.bytes.getData(), read.bytes.getSize());
}

// Also false when there is no device or the plug-in cannot answer, so false alone does not prove
// that a change is still waiting.
bool Device::isImprintStateCommitted() const
{
    bool committed = false;
    return m_devicePointer != nullptr && m_devicePointer->isCommitted (Keys::imprintState, &committed) == VornResult_Success
           && committed;
}

// Asks the plug-in itself, whereas isBusy() goes by the state of the command posted here; the two
// can differ.
bool Device::isPluginBusy() const
{
    return m_devicePointer != nullptr && m_devicePointer->isBusy();
}

juce::String Device::getSerialNumber() const
{
    return getAttributeAsString (Keys::serialNumber, "");
}

// Keeps the first character in the case in which it is stored, so "Male" gives "M" and "female"
// gives "f"; a missing or empty value gives "U".
juce::String Device::getGender() const
{
    const juce::String gender = getAttributeAsString (Keys::gender, "");
    return gender.isEmpty() ? juce::String ("U") : gender.substring (0, 1);
}

// Expects year, month and day in that order. "1984/2/29" passes because 1984 is a leap year,
// "1983/2/29" does not. The arguments are written on success alone, so a caller's earlier values
// survive a failure.
bool Device::getDateOfBirth (int& year, int& month, int& day) const
{
    const juce::String text = getAttributeAsString (Keys::dateOfBirth, "");
    int y = 0, m = 0, d = 0;
    if (std::sscanf (text.toRawUTF8(), "%d/%d/%d", &y, &m, &d) != 3)
        return false;
    // Only real calendar dates: 30 February is no birthday.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > daysInMonth (y, m))
        return false;
    year = y;
    month = m;
    day = d;
    return true;
}

juce::String Device::getUserDisplayName() const
{
    const juce::String screenName = getAttributeAsString (Keys::screenName, "");
    return screenName.isNotEmpty() ? screenName : getAttributeAsString (Keys::userName, "");
}

// Returns a copy made under the lock, because poll() may replace the name from another thread.
juce::String Device::getKindName() const
{
    std::lock_guard<std::mutex> lock (m_nameLock);
    return m_deviceFullName;
}

void Device::rebuildFullName()
{
    // The attributes are read before m_nameLock is taken, so getKindName() does not have to wait
    // for the plug-in. "Vendor", "Family" and "Product" give "com.vendor.family.product"; without
    // a family it is "com.vendor..product".
    const juce::String name = "com." + lowerAttribute (m_devicePointer, Keys::vendorName) + "."
                              + lowerAttribute (m_devicePointer, Keys::familyName) + "."
                              + lowerAttribute (m_devicePointer, Keys::productName);
    std::lock_guard<std::mutex> lock (m_nameLock);
    m_deviceFullName = name;
}

//==============================================================================
bool Device::setTime (juce::uint32 seconds, int gmtOffset, int dstOffset)
{
    auto* input = newInputSet();
    input->setAttributeFromUInteger (Keys::time, seconds, VornAccess_All);
    input->setAttributeFromSInteger (Keys::gmtOffset, gmtOffset, VornAccess_All);
    input->setAttributeFromSInteger (Keys::dstOffset, dstOffset, VornAccess_All);
    // True means that the command was posted, not that the clock is set; the outcome shows in the
    // command state.
    return startCommand ("time", input, timeCommandLimitMs);
}

void Device::startRestoreDefaults()
{
    m_factoryRestore = true;
    // The command needs no input; run() passes the null set on to the plug-in.
    startCommand ("restoreDefaults", nullptr, restoreDefaultsLimitMs);
}

void Device::startFirmwareUpgrade (const void* image, size_t size, const juce::String& imageType, unsigned int attemptCount)
{
    // The upgrade runs under upgradeLimitMs. Nothing is returned: a refused start is logged by
    // startCommand(), and the outcome is read from the command state.
    auto* input = newInputSet();
    input->setAttributeFromBinary (Keys::firmwareImage, static_cast<const char*> (image), (unsigned int) size, VornAccess_All);
    input->setAttributeFromText (Keys::firmwareType, imageType.toRawUTF8(), VornAccess_All);
    input->setAttributeFromUInteger (Keys::upgradeAttemptCount, attemptCount, VornAccess_All);
    startCommand ("upgrade", input, upgradeLimitMs);
}

// With wait set it must not be called on the device's own thread: run() could not take the command
// while this loop blocks it, and the call would last until a time-out.
void Device::setTimeFromHost (bool wait)
{
    if (! isClockSetAutomatically())
        return;
    const std::time_t now = std::time (nullptr);
    const auto local = localTime (now);
    // A negative tm_isdst means that the system does not know; this and a failed conversion count
    // as no summer time, hence an offset of 0 instead of 3600 seconds.
    const bool dst = local && local->tm_isdst > 0;
    const int gmtOffset = getTimezoneOffset();
    const int dstOffset = dst ? 3600 : 0;

    setAttributeFromSInteger (Keys::clockGmtOffset, gmtOffset);
    setAttributeFromSInteger (Keys::clockDstOffset, dstOffset);
    setAttributeFromUInteger (Keys::clockTime, (juce::uint32) now);
    if (! setTime ((juce::uint32) now, gmtOffset, dstOffset))
        return;  // refused: there is nothing of ours to wait for

    // The command's time-out (polled by the device-manager thread) or the device going away
    // normally end the wait; the wait's own bound covers a device that nobody polls.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    // Longer than the command's own limit by a margin, so that where the device is polled the
    // time-out in poll() comes first and sets the error.
    const juce::uint32 bound = timeCommandLimitMs + setTimeWaitMarginMs;
    while (wait && isBusy())
    {
        if (juce::Time::getMillisecondCounter() - start > bound)
        {
            LK_LOG (LogError, "setTimeFromHost: gave up waiting for the \"time\" command after %u ms\n", bound);
            return;
        }
        juce::Thread::sleep (5);
    }
}

//==============================================================================
bool Device::isInBootBlock()
{
    return getAttributeAsBoolean (Keys::inBootBlock, false);
}

int Device::getBatteryChargeState()
{
    // A device that does not tell its charge state is reported as 2, the same as one that says
    // false.
    return getAttributeAsBoolean (Keys::batteryChargeState, false) ? 1 : 2;
}

void Device::gatherDiagnostics (DiagnosticsArchive*, Json::Value& device, Json::Value&)
{
    device["name"] = getClassName();
    device["serialNumber"] = getSerialNumber().toStdString();
    device["firmwareVersion"] = getAttributeAsString (Keys::firmwareVersion, "").toStdString();
    device["bootloaderVersion"] = getAttributeAsString (Keys::bootloaderVersion, "").toStdString();
    // Asked directly instead of through getAttributeAsUInteger(), so that an unknown revision is
    // left out of the report and does not appear as 0. The versions above appear as empty texts
    // when unknown.
    unsigned int revision = 0;
    if (m_devicePointer != nullptr && m_devicePointer->getAttributeAsUInteger (Keys::hardwareRevision, &revision) == VornResult_Success)
        device["hardwareRevision"] = revision;
}

int Device::setUserInfoProtoThread (juce::NamedValueSet& pendingChanges)
{
    // Sends nothing: the changes are dropped and 0 is returned.
    pendingChanges.clear();
    return 0;
}

int Device::generateOneTimeTokenProtoThread (const juce::String&, juce::String& token, bool& success)
{
    // No token is made here. The 0 returned does not mean that there is one; success says so.
    token.clear();
    success = false;
    return 0;
}

// The hundreds of the HTTP status choose the text: 404 gives 4, 503 gives 5. A status outside 100
// to 599, such as 0, ends in the default and is shown as a missing connection.
const char* Device::getWebFailureMessageKey (const WebException& failure, int& flags)
{
    flags = 0;
    switch (failure.httpStatus / 100)
    {
        case 1:
        case 3: return "NetError::unexpected-response";
        case 2: return "NetError::unexpected-data";
        case 4: return "NetError::Error-returned-from-VornNet";
        case 5:
            // Tested before the 503 case, so a 503 that carries one of these service codes gets
            // this text and leaves flags at 0.
            if (failure.serviceErrorCode == 1054215 || failure.serviceErrorCode == 77)
                return "NetError::Error-VornNet-noticed-bad-SN-or-ID";
            if (failure.httpStatus == 503)
            {
                flags = 2;
                return "NetError::VornNet is currently unavailable";
            }
            return "NetError::Error-returned-from-VornNet";
        default: return "MainWindow::no-internet-connection";
    }
}

SitRep* Device::makeSitRep (WebException* failure)
{
    // Copied before the pointer goes to the report, because the text and the log line below still
    // need the values and must not rely on what the report does with the object.
    const WebException copy = failure != nullptr ? *failure : WebException {};
    auto* report = new SitRep (failure != nullptr ? failure : new WebException {});
    int flags = 0;
    const char* key = getWebFailureMessageKey (copy, flags);
    // Without a flag the report keeps the mode that its constructor gave it.
    if (flags != 0)
        report->mode = flags;
    report->text = translate (key);
    LK_LOG (LogError, "makeSitRep svc id=%d, status code=%d, svc error code=%d, message=%s", copy.serviceId, copy.httpStatus,
            copy.serviceErrorCode, report->text.toRawUTF8());
    return report;
}

//==============================================================================
// Shoe-sensor records

juce::String Device::getRecordSerial() const
{
    // The remembered serial comes first, so that lookups made under the store's lock need not ask
    // the plug-in once collectWorkouts() has stored it.
    return m_recordSerial.isNotEmpty() ? m_recordSerial : getSerialNumber().trim();
}

void Device::collectWorkouts()
{
    // Everything the band holds is read first, outside the store's lock: the plug-in's thread
    // takes that lock when it reports a removal, and may hold its own while it does.
    const juce::String serial = getSerialNumber().trim();
    // One radio id for each link slot; 0, which is also the default for a missing attribute, means
    // that the slot is empty.
    juce::uint32 linked[maxShoeSensorLinks] = {};
    for (int slot = 0; slot < maxShoeSensorLinks; ++slot)
        linked[slot] = getAttributeAsUInteger (Keys::shoeSensorLinkKey ((unsigned int) slot, Keys::linkRadioId).toRawUTF8(), 0);

    std::vector<std::pair<juce::uint32, std::unique_ptr<EmpedWorkout>>> workouts;
    unsigned int count = getAttributeAsUInteger (Keys::workoutCount, 0);
    if (count > maxShoeSensorWorkouts)
    {
        LK_LOG (LogError, "collectWorkouts: \"workout.count\" %u is beyond belief; reading the first %u\n", count,
                maxShoeSensorWorkouts);
        // The count comes from the device and drives the loop below, so a broken value must not
        // keep it asking for millions of attributes.
        count = maxShoeSensorWorkouts;
    }
    const int units = getAttributeAsBoolean (Keys::displayMetric, false) ? EmpedWorkout::unitsKilometres : EmpedWorkout::unitsMiles;
    // Workouts are numbered from 1, unlike the link slots, which start at 0.
    for (unsigned int n = 1; n <= count; ++n)
    {
        const juce::uint32 radioId = getAttributeAsUInteger (Keys::workoutKey (n, Keys::workoutEmpedRadioId).toRawUTF8(), 0);
        const double walkCal = getAttributeAsReal (Keys::workoutKey (n, Keys::workoutEmpedWalkCal).toRawUTF8(), -1.0);
        const double runCal = getAttributeAsReal (Keys::workoutKey (n, Keys::workoutEmpedRunCal).toRawUTF8(), -1.0);
        // A missing calibration reads as -1 and is refused here. The negated comparison also
        // refuses NaN, which a test for "<= 0" would let through.
        if (radioId == 0 || ! (walkCal > 0.0) || ! (runCal > 0.0))
            continue;
        const juce::String document = getAttributeAsString (Keys::workoutKey (n, Keys::workoutXml).toRawUTF8(), {});
        if (document.isEmpty())
            continue;
        workouts.emplace_back (radioId, std::make_unique<EmpedWorkout> (document, units, walkCal, runCal));
    }

    auto* store = StateStore::getInstance();
    {
        // Held until the records are complete, so a reader with the same lock does not see a
        // half-filled list. The order matters: a record for each link, then its stored values,
        // then a serial text where none was stored, then the workouts. A radio id of 6699 without
        // a serial text gets "00001A2B".
        const juce::ScopedLock lock (store->getLock());
        m_recordSerial = serial;
        m_empeds.clear();
        for (int slot = 0; slot < maxShoeSensorLinks; ++slot)
            if (linked[slot] != 0)
                m_empeds.add (new Emped (*this, slot, linked[slot]));

        if (auto* element = findDeviceElement (store->getRoot()))
        {
            for (auto* child : element->getChildIterator())
            {
                if (! child->getTagName().equalsIgnoreCase ("emped"))
                    continue;
                juce::uint32 radioId = 0;
                const juce::String id = child->getStringAttribute ("id");
                // The stored id is text from a file: one that does not read as an unsigned 32-bit
                // number costs this record alone, and the rest are still loaded.
                if (! EmpedWorkout::readUnsigned32 (id, radioId))
                {
                    LK_LOG (LogError, "collectWorkouts: skipped a stored sensor record whose \"id\" is not a radio id: '%s'\n",
                            id.toRawUTF8());
                    continue;
                }
                // Stored records for sensors that the band no longer links find no match here.
                // They are also absent from the element that saveLinkRecords() puts in the old
                // one's place, so they leave the store.
                if (auto* record = findEmpedByRadioId (radioId))
                    record->fromXml (*child);
            }
        }
        // Without a serial text a record's workouts would not be read back in the next run;
        // the band tells none, so the radio id stands for it.
        for (auto* record : m_empeds)
            if (record->getSerialText().isEmpty())
                record->setSerialText (juce::String::toHexString ((juce::int64) record->getRadioId()).toUpperCase().paddedLeft ('0', 8));

        // Each workout is moved into the record of its sensor; those whose radio id belongs to no
        // linked sensor go with the local list.
        for (auto& [radioId, workout] : workouts)
            if (auto* record = findEmpedByRadioId (radioId))
                record->offerWorkout (std::move (workout));
        m_linkRecordsDirty = true;
    }
    // Called once the lock above has been let go; saveLinkRecords() takes it again for itself.
    persistLinkRecords();
}

Emped* Device::findEmpedByRadioId (juce::uint32 radioId) const
{
    // Takes no lock, so the caller holds the store's lock, as collectWorkouts() does. If two slots
    // hold the same radio id, the lower slot wins.
    for (auto* record : m_empeds)
        if (record->getRadioId() == radioId)
            return record;
    return nullptr;
}

int Device::getNumEmpeds() const { return m_empeds.size(); }
// Null for an index out of range. The record belongs to the device and dies when collectWorkouts()
// or clearEmpeds() empties the list, so the pointer must not be kept beyond that.
Emped* Device::getEmped (int index) const { return m_empeds[index]; }

void Device::clearEmpeds()
{
    const juce::String serial = getSerialNumber().trim();  // read outside the lock, as in collectWorkouts
    {
        const juce::ScopedLock lock (StateStore::getInstance()->getLock());
        // A serial remembered earlier is kept, because the element in the store was written under
        // it and has to be found again.
        if (m_recordSerial.isEmpty())
            m_recordSerial = serial;
        m_empeds.clear();
        m_linkRecordsDirty = true;
    }
    persistLinkRecords();
}

bool Device::saveLinkRecords()
{
    if (! m_linkRecordsDirty)
        return false;
    auto* store = StateStore::getInstance();
    // makeDeviceElement() takes this lock a second time on the same thread, which works because
    // juce::CriticalSection is re-entrant.
    const juce::ScopedLock lock (store->getLock());
    if (! m_linkRecordsDirty)
        return false;
    auto element = makeDeviceElement();
    // Without a serial number there is no id to file the records under, so the tree stays as it
    // is.
    if (element == nullptr)
        return false;
    auto& root = store->getRoot();
    // The old element is replaced as a whole, not merged, and the tree takes ownership of the new
    // one in both branches. A device without records therefore leaves an element without children.
    if (auto* existing = findDeviceElement (root))
        root.replaceChildElement (existing, element.release());
    else
        root.addChildElement (element.release());
    return true;
}

void Device::persistLinkRecords()
{
    // The file is written when the tree has been updated, and after saveLinkRecords() has let go
    // of its lock.
    if (saveLinkRecords())
        StateStore::getInstance()->save();
}

juce::XmlElement* Device::findDeviceElement (juce::XmlElement& root) const
{
    // Compared as text: serial numbers are not numbers ("0012" is not "12", and some hold
    // letters or more digits than any integer).
    const juce::String serial = getRecordSerial();
    // An empty serial must match nothing: compared below, it would equal the id of any element
    // that has none.
    if (serial.isEmpty())
        return nullptr;
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("dalrit") && child->getStringAttribute ("id").trim() == serial)
            return child;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> Device::makeDeviceElement() const
{
    const juce::String serial = getRecordSerial();
    if (serial.isEmpty())
        return nullptr;
    auto element = std::make_unique<juce::XmlElement> ("dalrit");
    // The same text that findDeviceElement() compares with, so the next save finds this element
    // and replaces it instead of adding a second one.
    element->setAttribute ("id", serial);
    const juce::ScopedLock lock (StateStore::getInstance()->getLock());
    // Written in the order of the link slots, which is the order in which collectWorkouts() added
    // the records.
    for (auto* record : m_empeds)
        element->addChildElement (record->toXml().release());
    return element;
}
} // namespace Linkora

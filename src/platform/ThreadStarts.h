#pragma once

// Starting a thread is a request the system may refuse: under an address-space limit or with
// the process's thread count used up, pthread_create answers EAGAIN. Every thread the program
// starts goes through here, so that the caller always learns whether it got one, and so that
// a test can make a start fail without starving the whole machine of memory.

#include <juce_core/juce_core.h>

#include <functional>
#include <thread>

namespace Linkora::Platform
{
/** Starts the thread (juce::Thread::startThread); false when no thread could be had, or when
    the thread was already running. Any thread. */
bool startThread (juce::Thread& thread);

/** Runs `body` on a detached thread of its own; false (the body not run) when no thread could
    be had. `name` is what failThreadStarts knows the thread by. Any thread. */
bool startDetachedThread (const char* name, std::function<void()> body);

/** Starts a thread that runs `body`, to be joined by the caller; a thread that is not
    joinable (the body not run) when none could be had. `name` as for startDetachedThread. */
std::thread startJoinableThread (const char* name, std::function<void()> body);

/** Tests: the next `count` starts of threads called `name` (by the functions above) fail as
    if the system had no thread left to give; 0 makes them succeed again. Armed as an
    injected fault (InjectedFaults.h): it ends with the test that armed it. */
void failThreadStarts (const juce::String& name, int count);
} // namespace Linkora::Platform

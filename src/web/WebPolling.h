#pragma once

// The polling contract of every resumable web routine, and the seam
// through which the web layer learns whether any device is attached.
//
// The web layer does not depend on the device layer. The device manager
// registers, once it exists, a provider that answers the number of attached devices:
//
//     Linkora::setDeviceCountProvider ([] { return DeviceManager::getInstance()->getDeviceCount(); });
//
// and clears it (an empty function) before it is destroyed. The provider is called on
// the thread that polls (the message thread for the web routines). Without a provider
// the device count is unknown and a routine keeps waiting.
//
// A newly attached device resets the HTTP worker's session cookie: the controller calls
// Linkora::resetWebSession() (HttpThread::resetCookie) when it adopts a new device.

#include "HttpRequestHandle.h"

#include <functional>

namespace Linkora
{
/** Registers (or with an empty function, removes) the attached-device-count provider. */
void setDeviceCountProvider (std::function<int()> provider);

/** The provider's answer; -1 when no provider is registered. */
int getAttachedDeviceCount();

/** A new device: the next transfer starts without the worker's session cookie. */
void resetWebSession();

enum class PollResult
{
    Waiting,    // not done, a device is attached (or the count is unknown): wait more
    Done,       // done: read status, failed, body and headers, then releaseRequest
    Abandoned   // no request, or no device attached: the request was released and forgotten
};

/** Step 2 of the polling contract for a request that was sent: when it is not done and
    no device is attached, releases it (the handle then holds none). */
PollResult pollRequest (HttpRequestHandle& request);

/** Step 3: releases the request through the worker; the handle then holds none. */
void releaseRequest (HttpRequestHandle& request);
} // namespace Linkora

#pragma once

// A plug-in device object under the test's full control: its attributes are a real
// attribute set, its commands answer what the test scripts, and it keeps the progress
// listener of an asynchronous command so the test can finish it.

#include "TestSupport.h"
#include "vorn/VornAttributeSet.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Linkora::Test
{
class FakePluginDevice : public virtual VornPluginCommon::VornAttributeSet, public virtual VornDevice_I
{
public:
    /** What doCommand does: the test fills the result set (when it wants one) and answers. */
    using Script = std::function<VornResultType (const std::string& command, VornAttributeSet_I* input,
                                                 VornAttributeSet_I*& result)>;

    FakePluginDevice (const char* product = "torvane", const char* state = "ready")
    {
        setAttributeFromText ("device.product.name", product, VornAccess_All);
        setAttributeFromText ("device.vendor.name", "Vorn", VornAccess_All);
        setAttributeFromText ("device.family.name", "Torvane", VornAccess_All);
        setAttributeFromText ("device.state", state, VornAccess_All);
        setAttributeFromText ("device.serialNumber", "TV-TEST-1", VornAccess_All);
    }

    const char* getClassName() const override { return "FakePluginDevice"; }

    VornResultType getInterface (const char* name, void** out) override
    {
        if (name != nullptr && std::string (name) == VORN_IID_DEVICE)
        {
            retain();
            *out = static_cast<VornDevice_I*> (this);
            return VornResult_Success;
        }
        return VornPluginCommon::VornAttributeSet::getInterface (name, out);
    }

    int retain() override { return VornPluginCommon::VornAttributeSet::retain(); }
    int release() override { return VornPluginCommon::VornAttributeSet::release(); }

    VornResultType doCommand (const char* command, VornAttributeSet_I* input, VornAttributeSet_I** result,
                              VornCommandProgressListener_I* listener) override
    {
        {
            std::lock_guard<std::mutex> lock (m_lock);
            m_commands.push_back (command);
        }
        if (releaseListenerAtOnce && listener != nullptr)
        {
            listener->release();  // a plug-in that never reports progress needs no listener
            listener = nullptr;
        }
        VornAttributeSet_I* out = nullptr;
        const VornResultType answer = script ? script (command, input, out) : VornResult_Success;
        if (input != nullptr)
            input->release();  // the input set's reference passed to us
        if (result != nullptr)
            *result = out;
        else if (out != nullptr)
            out->release();

        if (answer == VornResult_Async)
        {
            std::lock_guard<std::mutex> lock (m_lock);
            m_listener = listener;  // keep the listener's reference until finish()
        }
        else if (listener != nullptr)
        {
            listener->release();  // done with the listener at once
        }
        m_commandCount++;
        return answer;
    }

    VornResultType isCommitted (const char*, bool* committed) override
    {
        commitChecks++;
        *committed = committedWrites.load();
        return VornResult_Success;
    }

    bool isBusy() override { return busy.load(); }

    /** Reports progress of the held asynchronous command; with a final result, releases the listener. */
    void report (VornResultType resultCode, unsigned current, unsigned total, VornAttributeSet_I* resultSet = nullptr)
    {
        VornCommandProgressListener_I* listener = nullptr;
        {
            std::lock_guard<std::mutex> lock (m_lock);
            listener = m_listener;
            if (resultCode != VornResult_Async)
                m_listener = nullptr;
        }
        if (listener == nullptr)
            return;
        listener->progress (resultCode, current, total, resultSet);
        if (resultCode != VornResult_Async)
            listener->release();
    }

    /** Waits until `count` commands have been run (false when the wait's bound passes first). */
    bool waitForCommands (int count)
    {
        return waitUntil ([&] { return m_commandCount.load() >= count; });
    }

    std::vector<std::string> commands()
    {
        std::lock_guard<std::mutex> lock (m_lock);
        return m_commands;
    }

    /** The references held besides the test's own one (read by a retain and a release). */
    int references()
    {
        const int n = retain();
        release();
        return n - 2;
    }

    Script script;
    std::atomic<bool> committedWrites { true };
    std::atomic<bool> busy { false };
    /** How often isCommitted has been asked: a waiting caller asks again and again. */
    std::atomic<int> commitChecks { 0 };
    /** Drops the listener's reference as soon as a command arrives. */
    std::atomic<bool> releaseListenerAtOnce { false };

private:
    std::mutex m_lock;
    std::vector<std::string> m_commands;
    std::atomic<int> m_commandCount { 0 };
    VornCommandProgressListener_I* m_listener = nullptr;
};

/** Holds a fake device's commands inside the plug-in call until opened: the device thread
    sits in doCommand, as with a slow device. Open at the latest when it goes out of scope. */
class CommandGate
{
public:
    explicit CommandGate (FakePluginDevice& device) : m_hold (m_gate)
    {
        device.script = [this] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) {
            m_inCall = true;
            {
                std::lock_guard<std::mutex> wait (m_gate);
            }
            m_leftCall = true;
            return VornResult_Success;
        };
    }

    bool inCall() const { return m_inCall.load(); }
    /** The held call has been let go and is on its way back out of the plug-in. */
    bool leftCall() const { return m_leftCall.load(); }
    void open()
    {
        if (m_hold.owns_lock())
            m_hold.unlock();
    }

private:
    std::mutex m_gate;
    std::unique_lock<std::mutex> m_hold;
    std::atomic<bool> m_inCall { false };
    std::atomic<bool> m_leftCall { false };
};

/** A result set with "error.code" and/or "error.reason". */
inline VornAttributeSet_I* makeErrorResult (const int* code, const char* reason)
{
    auto* set = new VornPluginCommon::VornAttributeSet (VornAccess_All);
    if (code != nullptr)
        set->setAttributeFromSInteger ("error.code", *code, VornAccess_All);
    if (reason != nullptr)
        set->setAttributeFromText ("error.reason", reason, VornAccess_All);
    return set;
}
} // namespace Linkora::Test

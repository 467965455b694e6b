/*
 * Records device events and prepares a plug-in folder with a readable log for tests of plug-in
 * loading. The handler turns an event's raw references into owning pointers and copies the product
 * texts, then stores the event under a lock, so another thread may report while the test reads.
 * The fixture keeps the log open from SetUp() to TearDown(); its helpers link plug-ins into the
 * folder and read the log file afresh on each call.
 */
#pragma once

#include "devices/PluginLoader.h"
#include "devices/PluginServices.h"
#include "core/Log.h"
#include "core/Options.h"
#include "TestSupport.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Linkora::Test
{
/** Records every device event, keeping the references the events hand over. */
class RecordingHandler : public DeviceEventHandler
{
public:
    struct Event
    {
        VornObjectPtr<VornObject_I> device;
        int event = -1;
        VornObjectPtr<VornAttributeSet_I> info;
        juce::String product, serial;
    };

    void handleDeviceEvent (VornObject_I* device, int event, VornAttributeSet_I* info) override
    {
        Event e;
        e.event = event;
        if (event == 0 || event == 1 || event == 3)
            e.device = VornObjectPtr<VornObject_I>::adopt (device);  // the event's reference
        else
            e.device = device;  // carries no reference: take one
        // Only event 3 hands over its info set; for other events the set stays the sender's and is
        // not recorded.
        if (event == 3)
            e.info = VornObjectPtr<VornAttributeSet_I>::adopt (info);
        // The query's reference is released below. The texts are read before the lock is taken, so
        // these calls into the device do not run under m_lock.
        if (auto* set = vornQueryInterface<VornAttributeSet_I> (device, VORN_IID_ATTRIBUTE_SET))
        {
            e.product = textOf (set, "device.product.name");
            e.serial = textOf (set, "device.serialNumber");
            set->release();
        }
        std::lock_guard<std::mutex> lock (m_lock);
        m_events.push_back (std::move (e));
        m_changed.notify_all();
    }

    static juce::String textOf (VornAttributeSet_I* set, const char* name)
    {
        VornAttributeValue_I* value = nullptr;
        // A non-zero result means there is no value to read or release, and the text stays empty.
        if (set->getAttributeValue (name, &value) != 0)
            return {};
        juce::String text = juce::String::fromUTF8 (value->getData());
        value->release();
        return text;
    }

    size_t count()
    {
        std::lock_guard<std::mutex> lock (m_lock);
        return m_events.size();
    }

    // Returns a copy with references of its own, which outlasts clear(); at() throws when the
    // index is out of range.
    Event get (size_t index)
    {
        std::lock_guard<std::mutex> lock (m_lock);
        return m_events.at (index);
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock (m_lock);
        m_events.clear();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

/** A temporary plug-in folder plus a log file that the test can read. */
class LoaderTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        pluginFolder = dataHome.getRoot().getChildFile ("plugins");
        pluginFolder.createDirectory();
        logFile = dataHome.getRoot().getChildFile ("test.log");
        Linkora::Options::getInstance();  // created first: it copies its log settings into the log
        Linkora::initLog (logFile.getFullPathName().toStdString(), "test");
        Linkora::setLogFileLevel (4);
        Linkora::setLogEncryptionDisabled (true);
        Linkora::openLog();
    }

    void TearDown() override { Linkora::closeLog(); }

    /** Links a built library into the plug-in folder under a plug-in name. */
    void addPlugin (const juce::String& builtName, const juce::String& asName)
    {
        const juce::File built = juce::File (LINKORA_BIN_DIR).getChildFile (builtName);
        // A link to a missing file could be created without an error, so the target is checked
        // first.
        ASSERT_TRUE (built.existsAsFile()) << built.getFullPathName();
        ASSERT_TRUE (built.createSymbolicLink (pluginFolder.getChildFile (asName), true));
    }

    juce::StringArray logLines()
    {
        juce::StringArray lines;
        lines.addLines (readFile (logFile));
        return lines;
    }

    juce::StringArray linesContaining (const juce::String& text)
    {
        juce::StringArray found;
        // Each match is cut to begin with the text itself: "closing plugin" turns "[...] closing
        // plugin: A.so" into "closing plugin: A.so".
        for (auto& line : logLines())
            if (line.contains (text))
                found.add (line.fromFirstOccurrenceOf (text, true, false).trim());
        return found;
    }

    juce::File pluginFolder, logFile;
};
} // namespace Linkora::Test

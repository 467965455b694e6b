#pragma once

// One simulated device, described by a scenario file (see plugins/README.md).
// The device object is a VornPluginCommon::VornAttributeSet (its attributes) and a
// VornDevice_I (doCommand, commit check, busy test).

#include "vorn/VornAttributeSet.h"

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VornSim
{
using Clock = std::chrono::steady_clock;

/** A device event the device wants delivered (by its plug-in, from service()). */
struct DueEvent
{
    int event = VornDeviceEvent_Error;
    Json::Value info;     // attributes of the info set (typed values)
    bool detach = false;  // the device went away by itself: the plug-in removes it (event 0)
};

class SimDevice : public virtual VornPluginCommon::VornAttributeSet, public virtual VornDevice_I
{
public:
    /** Builds the device from a parsed scenario; `error` tells why when false is answered
        by isValid(). */
    SimDevice (Json::Value scenario, const std::string& sourceFile);

    bool isValid() const { return m_valid; }
    const std::string& getError() const { return m_error; }
    const std::string& getProduct() const { return m_product; }
    const std::string& getSourceFile() const { return m_sourceFile; }

    /** Timed work: the readiness flip and scheduled events. Returns the events that are
        due now (the plug-in delivers them). Called from the plug-in's service. */
    std::vector<DueEvent> takeDueEvents();

    /** Stops any asynchronous command (it reports failure) and waits for its thread unless
        called from it. */
    void shutdown();

    /** Whether a command start holds the previous asynchronous command's thread and waits
        for it to end: from then on that thread is the start's to join, not a shutdown's.
        Lets a test know that a start has got that far instead of guessing how long it takes. */
    bool isWaitingForPreviousCommand() const { return m_waitingForPrevious.load(); }

    // VornObject_I
    const char* getClassName() const override { return "SimulatedDevice"; }
    VornResultType getInterface (const char* name, void** out) override;

    // VornDevice_I
    VornResultType doCommand (const char* command, VornAttributeSet_I* input, VornAttributeSet_I** result,
                              VornCommandProgressListener_I* listener) override;
    VornResultType isCommitted (const char* key, bool* committed) override;
    bool isBusy() override;

    // Attribute writes by the program: recorded for the commit check.
    VornResultType setAttributeFromText (const char* name, const char* value, VornAccessType access) override;
    VornResultType setAttributeFromBoolean (const char* name, bool value, VornAccessType access) override;
    VornResultType setAttributeFromSInteger (const char* name, int value, VornAccessType access) override;
    VornResultType setAttributeFromS64Integer (const char* name, int64_t value, VornAccessType access) override;
    VornResultType setAttributeFromUInteger (const char* name, unsigned int value, VornAccessType access) override;
    VornResultType setAttributeFromReal (const char* name, double value, VornAccessType access) override;
    VornResultType setAttributeFromBinary (const char* name, const char* data, unsigned int size, VornAccessType access) override;

protected:
    ~SimDevice() override;

private:
    struct Timed
    {
        Clock::time_point due;
        bool ready = false;      // flip "device.state" to "ready"
        Json::Value attributes;  // or set these (typed values)
        DueEvent event;          // or deliver this
    };

    void noteWrite (const char* name);
    /** With LINKORA_SIM_WRITE_LOG naming a file, appends one line per write the program made:
        the product, the key and the value as text, tab-separated. Tests of the program read
        back what its screens wrote to the device. */
    void logWrite (const char* name, const std::string& value);
    /** The scenario's starting attributes; a factory restore skips the athlete's. */
    void applyInitialAttributes (bool factory = false);
    void scheduleEvents (const Json::Value& events);
    /** Sets typed attributes now (`afterMs` <= 0) or from the plug-in's service later. */
    void setAttributesAfter (const Json::Value& attributes, int afterMs);
    /** Asks the plug-in to remove this device as if it had been pulled out, now or later. */
    void requestDetach (int afterMs = 0);
    /** Blocks until the device is shut down (its removal or the plug-in's close). */
    void waitForShutdown();
    /** Runs the answer's action and effects; fills the result set; answers the result. A
        scenario value of the wrong type fails the command with 2. */
    VornResultType perform (const std::string& command, const Json::Value& answer, VornAttributeSet_I* input,
                            VornAttributeSet& result, const std::function<void (unsigned, unsigned)>& progress);
    VornResultType performAnswer (const std::string& command, const Json::Value& answer, VornAttributeSet_I* input,
                                  VornAttributeSet& result, const std::function<void (unsigned, unsigned)>& progress);
    VornResultType runAction (const std::string& action, const Json::Value& answer, VornAttributeSet_I* input,
                              VornAttributeSet& result, const std::function<void (unsigned, unsigned)>& progress);
    bool sleepFor (int ms);  // false when cancelled

    VornResultType actionUpgrade (const Json::Value& answer, VornAttributeSet_I* input, VornAttributeSet& result,
                                  const std::function<void (unsigned, unsigned)>& progress);

    // Wristband sample store.
    void actionSampleQuery();
    VornResultType actionReadWorkouts (VornAttributeSet_I* input, const std::function<void (unsigned, unsigned)>& progress);
    VornResultType actionConvertWorkouts (VornAttributeSet_I* input, VornAttributeSet& result);
    void actionWorkoutDocuments();

    /** Schedules the scenario's "writeReactions" entry for a boolean write of `name`. */
    void reactToBooleanWrite (const char* name, bool value);
    /** Schedules the "writeReactions" entry of `name` whose "value" is that unsigned number. */
    void reactToUIntegerWrite (const char* name, unsigned int value);
    /** Rewrites the record of written attributes (see plugins/README.md, "Attribute writes"). */
    void recordWrite (const char* name);
    /** Schedules the entry of `name` when it is marked "binary": any binary write of it. */
    void reactToBinaryWrite (const char* name);
    // Second-generation wristband: converted activities and sessions past the band's token,
    // and the goal-animation pack.
    void actionActivityDocuments();
    VornResultType actionGraphicsPack (VornAttributeSet_I* input, VornAttributeSet& result);

    bool m_valid = false;
    std::string m_error, m_product, m_sourceFile;
    // Read only once built (several threads look into it at once); its minute samples are
    // moved out into m_steps and m_kinex, where they take a tenth of the room.
    Json::Value m_scenario;
    int m_commitDelayMs = 0;

    std::mutex m_lock;  // guards the fields below
    std::condition_variable m_wake;
    std::vector<Timed> m_timed;
    std::map<std::string, Clock::time_point> m_writes;
    std::atomic<bool> m_recording { false };
    std::mutex m_recordLock;
    std::vector<std::string> m_recorded;
    std::vector<int> m_steps, m_kinex;  // minute samples
    int64_t m_sampleStart = 0;
    int m_sampleInterval = 60;
    bool m_cancelled = false;
    unsigned m_upgradeAttempts = 0;  // installs started, for a scenario that fails the first ones
    std::thread m_worker;

    std::mutex m_workerLock;  // one asynchronous command start at a time (takes, joins, stores m_worker)
    std::atomic<bool> m_asyncRunning { false };  // until the asynchronous command's last report
    std::atomic<int> m_commandsRunning { 0 };    // isBusy: a command runs or makes its last report
    // A start has taken the previous command's thread over and is joining it.
    std::atomic<bool> m_waitingForPrevious { false };
};
} // namespace VornSim

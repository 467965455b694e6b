#pragma once

#include "VornObjectPtr.h"
#include "core/FirmwareImageEntry.h"
#include "core/SitRep.h"
#include "core/WebException.h"
#include "vorn/VornPlugin.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <json/value.h>
#include <mutex>
#include <vector>

namespace Linkora
{
/** The entries that the device models add to an error report's archive. */
class DiagnosticsArchive;
/** The record of a shoe sensor linked to a shoe-sensor band. */
class Emped;
/** The program's options. */
class Options;

/**
    One attached device: the base of every device-model class.

    It runs exactly one plug-in command at a time on its own "device" thread: the message
    thread posts a command with startCommand and watches getCommandState on later ticks;
    the plug-in finishes a long command through progress(); the device-manager thread calls
    poll() to time out attaching and commands. Attributes are never cached: every accessor
    reads or writes the plug-in's device object at the moment of the call.

    The device is reference counted through retain and release; the device manager's list
    holds one reference, and whoever keeps the device beyond a call holds another.

    Other names these operations go by (the wristband models are mostly described by them);
    where the polarity differs, the operation here holds and the other is its negation:

        configureTimeouts               configureTimeouts (takes the options)
        getDefaultFirmwareImageType     getSecondaryImageType
        compareFirmwareVersions         compareFirmwareVersion
        getDeviceNameImage              getDeviceImageName
        isClockSetAutomatically         isClockAutoSet
        setClockSetAutomatically        setClockAutoSet
        getBatteryChargeState           getBatteryState
        getHardwareFaultReport          getFaultReportText
        hasBackgroundHardwareFault      hasHardwareFault
        accessTokenProtoThread          postSyncProtoThread
        userRecordsProtoThread          getUserRecordsProtoThread
        isFirmwareRoutineFinished       isFirmwareStatusTwo (negated: a required update)
        getEscapeHatchDescription       getEscapeHatchText
        getPinProtoThread               verifyUserProtoThread
        generateOneTimeTokenProtoThread getOneTimeToken
        launchSetupPage                 launchWebPage
        isDesktopDataCurrent            isIdentityComplete
        isAccelPresent                  isAccelMissing, negated (where isHardwareMissing sits)
        isFaultBlockingUpload           isAccelMissing
        isFlashPresent                  isFlashMissing, negated
        getHardwareFault                getHardwareStatus

    The wristbands' isHardwareMissing (accelerometer or flash not confirmed) is a plain
    member of theirs built on the two presence tests.
*/
class Device : public VornCommandProgressListener_I, private juce::Thread
{
public:
    enum CommandState
    {
        stateAttaching = 0,
        stateRunning = 1,
        stateDone = 2,
        stateError = 3
    };

    /** Error kind of a device error in the error record. */
    static constexpr int errorKindDevice = 52;
    /** Codes that the command machinery writes into the error record. */
    static constexpr int errorAttachTimeout = 1;
    static constexpr int errorExecuteTimeout = 2;

    /** Longest wait for "device.state" to read "ready" after attaching. */
    static constexpr juce::uint32 attachTimeoutMs = 40000;
    /** How long the thread waits for a command before it looks again. */
    static constexpr int idleWaitMs = 5000;
    /** How long a release waits in place for the device thread to end before it hands the
        rest of the destruction to a thread of its own. */
    static constexpr int threadStopWaitMs = 100;
    /** Added to the current command's time limit: how long that hand-over waits for a device
        thread stuck in a plug-in call before it gives up (and leaves the device undestroyed). */
    static constexpr juce::uint32 threadStopMarginMs = 5000;
    /** Added to the "time" command's limit: how long setTimeFromHost (true) waits at most. */
    static constexpr juce::uint32 setTimeWaitMarginMs = 2000;

    /** Time limits of the base's own commands. */
    static constexpr juce::uint32 timeCommandLimitMs = 5000;
    static constexpr juce::uint32 restoreDefaultsLimitMs = 60000;
    static constexpr juce::uint32 upgradeLimitMs = 600000;

    /** Takes over one reference of the plug-in's device object. The command thread starts
        with startCommandThread, once the model object is fully built: a thread started in
        this constructor would run while the derived parts are still being constructed. */
    explicit Device (VornDevice_I* pluginDevice);

    /** How long a device whose thread could not be started waits before poll starts it again. */
    static constexpr juce::uint32 threadStartRetryMs = 1000;

    /** Starts the "device" thread (once, right after construction). False, logged, when no
        thread could be had: poll starts it again every threadStartRetryMs until it runs (a
        command posted meanwhile waits for it, and times out as any command that is not done). */
    bool startCommandThread();
    ~Device() override;

    //==============================================================================
    // VornObject_I: reference counting of the device itself (any thread).
    int retain() override;
    int release() override;
    VornResultType getInterface (const char* name, void** out) override;

    /** Current reference count (diagnostics and tests). */
    int getReferenceCount() const;

    /** Devices whose last reference is gone but which are not deleted yet (their thread was
        still in a plug-in call). */
    static int getPendingDestroyCount();
    /** Waits up to `timeoutMs` until no destruction is pending; true when none is. */
    static bool waitForPendingDestroys (int timeoutMs);

    /** The text of an attribute value: a text value up to its terminating zero (never
        beyond its size), any other value as its bytes. */
    static juce::String textOfValue (VornAttributeValue_I* value);

    //==============================================================================
    // Commands

    /** Posts a command (message thread). The input set's reference passes to the device.
        Refused (the input released, false answered) while the last posted command has not
        been taken. */
    bool startCommand (const char* command, VornAttributeSet_I* input, juce::uint32 timeLimitMs);

    /** True while a command (or attaching) runs and the device is still attached. */
    bool isBusy() const;

    CommandState getCommandState() const { return (CommandState) m_commandState.load(); }
    void setCommandState (CommandState state) { m_commandState = (int) state; }
    float getProgressFraction() const { return m_progressFraction.load(); }
    unsigned int getProgressCount() const { return m_progressCount.load(); }
    juce::String getCommandName() const;

    /** Listener operation: the plug-in reports progress or the end of a command (plug-in thread). */
    void progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* resultSet) override;

    /** Attach and command time-outs (device-manager thread). */
    void poll();
    /** The same at a given millisecond-counter time. */
    void poll (juce::uint32 now);

    /** The millisecond counter when the device was built, then when the last command was posted. */
    juce::uint32 getStartTime() const { return m_startTime.load(); }

    //==============================================================================
    // Attachment

    /** Asks the device thread to end and waits for it up to `timeoutMs`; the thread is never
        killed (it may sit in a plug-in call), so it may still be running afterwards. A thread
        whose start failed is not started again after this. */
    bool stopCommandThread (int timeoutMs);
    bool isCommandThreadRunning() const { return isThreadRunning(); }

    /** Set when the plug-in reports the device's removal; the routines read it as the device being gone. */
    void setDetached() { m_detached = true; }
    bool isDetached() const { return m_detached.load(); }

    /** The plug-in's device object. */
    VornDevice_I* getPluginDevice() const { return m_devicePointer; }

    //==============================================================================
    // Error record (kind, code)
    virtual void getError (int& kind, int& code) const;
    virtual void setError (int kind, int code);

    //==============================================================================
    // Attribute accessors (any thread; absent attributes give the default)
    VornObjectPtr<VornAttributeValue_I> getAttributeValue (const char* key) const;
    juce::String getAttributeAsString (const char* key, const juce::String& defaultValue = {}) const;
    bool getAttributeAsBoolean (const char* key, bool defaultValue) const;
    unsigned int getAttributeAsUInteger (const char* key, unsigned int defaultValue) const;
    int getAttributeAsSInteger (const char* key, int defaultValue) const;
    double getAttributeAsReal (const char* key, double defaultValue) const;
    bool setAttributeFromString (const char* key, const juce::String& value);
    bool setAttributeFromBoolean (const char* key, bool value);
    bool setAttributeFromUInteger (const char* key, unsigned int value);
    bool setAttributeFromSInteger (const char* key, int value);
    bool setAttributeFromReal (const char* key, double value);
    bool setAttributeFromBinary (const char* key, const void* data, size_t size);

    /** Reads a file and writes it as the binary "workout.raw". */
    bool setWorkoutRawFromFile (const juce::File& file, juce::int64* size = nullptr);

    /** Whether the last write of "athlete.1.imprint-state" reached the device. */
    bool isImprintStateCommitted() const;
    /** The plug-in is still working on the device. */
    bool isPluginBusy() const;

    juce::String getSerialNumber() const;
    /** First character of "athlete.1.gender"; "U" when empty. */
    juce::String getGender() const;
    /** "athlete.1.dob" ("year/month/day"); false unless it is a real calendar date from 1900 on. */
    bool getDateOfBirth (int& year, int& month, int& day) const;
    juce::String getUserDisplayName() const;
    /** "com." + vendor + "." + family + "." + product, lower-cased. */
    juce::String getKindName() const;

    //==============================================================================
    // The base's own commands

    /** Posts "time"; false when the post was refused. */
    bool setTime (juce::uint32 seconds, int gmtOffset, int dstOffset);
    void startRestoreDefaults();
    bool isFactoryRestoreStarted() const { return m_factoryRestore.load(); }
    void startFirmwareUpgrade (const void* image, size_t size, const juce::String& imageType, unsigned int attemptCount);

    /** Sets the device clock from the host when the model sets its clock automatically;
        with `wait`, waits until the command has ended, the device is gone, or the command's
        time limit plus a margin has passed. No wait when the post was refused. */
    void setTimeFromHost (bool wait);

    //==============================================================================
    // Operations the device models fill in. Routines (...ProtoThread) are resumable: they
    // answer non-zero while they run and 0 when done, and run on the message thread.

    /** Hands the device the time-outs that the options set for it. */
    virtual void configureTimeouts (const Options&) {}
    virtual juce::String getFirmwareVersion (const juce::String& imageType, int index) = 0;
    virtual juce::String getDefaultFirmwareImageType() const { return {}; }
    virtual int compareFirmwareVersions (const juce::String& a, const juce::String& b) = 0;
    virtual juce::String getDeviceNameImage() const = 0;
    virtual bool isClockSetAutomatically() = 0;
    virtual void setClockSetAutomatically (bool automatic) = 0;
    virtual bool isInBootBlock();
    virtual bool getModelFlag() const { return true; }
    /** 1 charging, 2 not charging. */
    virtual int getBatteryChargeState();
    virtual void gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData);
    virtual juce::String getHardwareFaultReport (int) { return {}; }
    virtual bool hasBackgroundHardwareFault() { return false; }
    virtual int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String& pin,
                                           const juce::String& token) = 0;
    /** How many items (activities or workouts) the last upload sent; 0 before any and after a
        sync with nothing new. The main window chooses its upload result by it. Message thread. */
    virtual int getUploadedWorkoutCount() const { return 0; }
    virtual int syncProfileProtoThread (bool& webFailure) = 0;
    virtual int eraseWorkoutsProtoThread (bool&) { return 0; }
    virtual int accessTokenProtoThread (bool& webFailure) = 0;
    /** Fetches the member's records onto the device, given the PIN; `failed` is set when the
        request itself failed. Only the GPS watch has records: the others are done at once. */
    virtual int userRecordsProtoThread (const juce::String& /*pin*/, bool& /*failed*/) { return 0; }
    virtual int setUserInfoProtoThread (juce::NamedValueSet& pendingChanges);
    virtual int restoreDefaults (bool& success) = 0;
    virtual int firmwareUpdateProtoThread (bool& abandoned, bool recovery) = 0;
    virtual bool isFirmwareRoutineFinished() = 0;
    /** Looks on the web side for what changed for this device. `pin` is the caller's PIN,
        which the check may fill in when it fetches one; `changed` tells the caller to show the
        device afresh. */
    virtual int checkWebForChangesProtoThread (juce::String& pin, bool& changed) = 0;
    virtual int rebuildDesktopDataProtoThread() = 0;
    virtual int escapeHatchProtoThread (bool& restored, bool& followUp) = 0;
    virtual int updateDownloadableContentProtoThread (bool&) { return 0; }
    virtual juce::String getEscapeHatchDescription() const { return {}; }
    virtual int getPinProtoThread (int which, bool& success, juce::String& pin) = 0;
    /** Fetches a one-time token that signs the user in to the member site, given the PIN.
        A routine, so that the message thread keeps running while the web answers. Without
        a token of its own the model ends at once with an empty token and `success` false. */
    virtual int generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success);
    /** Opens the member site's setup page for the device, signed in with a one-time token.
        False when no browser could be started for it (the user has been told); a device
        without a page of its own opens nothing and answers true. */
    virtual bool launchSetupPage (const juce::String&) { return true; }
    virtual unsigned int getImprintState() = 0;
    /** A new situation report for a web failure (the report owns the exception). */
    virtual SitRep* makeSitRep (WebException* failure);
    virtual bool isDesktopDataCurrent() { return true; }
    virtual void scheduleWebCheck() = 0;
    /** The user asked for something that needs the device's PIN (the member site, a
        restore): a wait after a PIN request that got none ends now. Nothing for a device
        that does not hold its requests back. */
    virtual void endPinRequestWait() {}
    virtual void startWebChecks() = 0;
    virtual void stopWebChecks() = 0;
    virtual bool isWebCheckDue() = 0;
    virtual void configureNextWebCheck() = 0;
    virtual bool isAccelPresent() { return false; }
    virtual bool isFaultBlockingUpload() { return false; }
    virtual bool isFlashPresent() { return false; }
    virtual int getHardwareFault() { return 0; }
    /** Removes from a firmware update's upgrade paths the images this device cannot take. */
    virtual void filterFirmwareImages (juce::Array<FirmwareImageEntry>&) {}

    /** The message key of a web failure's report, chosen by HTTP status (and its flags). */
    static const char* getWebFailureMessageKey (const WebException& failure, int& flags);

    //==============================================================================
    // Shoe-sensor records, kept in the state store under the band's element ("dalrit", "id" =
    // the band's serial number). Message thread, except saveLinkRecords, which the device
    // manager also calls from the plug-in's thread when the band is removed. The records are
    // read and changed under the state store's lock.

    /** Most links a band lists (slots 0 to 7). */
    static constexpr int maxShoeSensorLinks = 8;
    /** A "workout.count" above this is not believed: reading that many absent keys would hold
        the message thread for as long. */
    static constexpr unsigned int maxShoeSensorWorkouts = 1000;

    /** Rebuilds the records from the band's links, the stored records and the band's
        workouts, then saves them. Every record pointer handed out before is gone afterwards. */
    void collectWorkouts();
    /** The record of that radio id, or null. Valid until the next collectWorkouts or
        clearEmpeds: never keep it beyond the caller's own step. */
    Emped* findEmpedByRadioId (juce::uint32 radioId) const;
    int getNumEmpeds() const;
    Emped* getEmped (int index) const;
    /** Deletes every record and saves the empty list. */
    void clearEmpeds();
    /** Writes the band's element into the state store's document (not the file), once the
        records have been collected or cleared; false when nothing was written. */
    bool saveLinkRecords();
    /** saveLinkRecords, then the state store's file when the element was written. */
    void persistLinkRecords();
    /** The band's element among the root's children: the first "dalrit" (any letter case)
        whose "id" is the band's serial number as text; null for an empty serial number. */
    juce::XmlElement* findDeviceElement (juce::XmlElement& root) const;
    /** A new "dalrit" element holding every record; null for an empty serial number. */
    std::unique_ptr<juce::XmlElement> makeDeviceElement() const;

protected:
    /** Builds m_deviceFullName from the vendor, family and product attributes. */
    void rebuildFullName();

private:
    void run() override;
    /** Stores "error.code" from a result set and answers "error.reason" (or `fallback`). */
    juce::String takeErrorFromResult (VornAttributeSet_I* resultSet, const char* fallback);
    /** Moves the command state from `from` to `to`; false (nothing changed) when it was not `from`. */
    bool moveCommandState (CommandState from, CommandState to);
    static void destroy (Device* device);
    static void finishDestroy (Device* device);

    mutable std::mutex m_nameLock;
    juce::String m_deviceFullName;
    std::atomic<int> m_errorKind { errorKindDevice };
    std::atomic<int> m_errorCode { -1 };

public:
    /** Boot-block operation possible on this computer; decided by the USB topology check. */
    std::atomic<bool> m_isBootBlockAvailable { true };

private:
    mutable juce::CriticalSection m_countLock;
    int m_referenceCount = 1;

    VornDevice_I* m_devicePointer = nullptr;
    std::atomic<int> m_commandState { stateAttaching };
    std::atomic<bool> m_detached { false };

    mutable std::mutex m_commandLock;  // the posted command's fields
    const char* m_command = nullptr;
    bool m_startCommand = false;
    VornAttributeSet_I* m_commandInput = nullptr;
    std::atomic<juce::uint32> m_timeLimit { 0 };
    std::atomic<juce::uint32> m_startTime { 0 };

    std::atomic<float> m_progressFraction { 0.0f };
    std::atomic<unsigned int> m_progressCount { 0 };
    std::atomic<bool> m_factoryRestore { false };

    /** Starts the thread again when its start failed and the wait is over (poll). */
    void retryCommandThread (juce::uint32 now);
    /** Starts the thread unless it runs; a failure is logged and left for the retry (m_threadStartLock held). */
    bool startThreadLocked();
    std::mutex m_threadStartLock;                    // a start against a stop
    std::atomic<bool> m_threadStartPending { false };  // the start failed; not stopped since
    std::atomic<juce::uint32> m_threadStartFailedAt { 0 };

    /** The serial number the band's records belong to: the one they were collected under,
        so that a band half gone at removal still saves under its own element. */
    juce::String getRecordSerial() const;
    juce::OwnedArray<Emped> m_empeds;  // under the state store's lock
    /** Set once the records were collected or cleared: they need saving. Read without the
        lock first, so that a band without records never creates the store off the message thread. */
    std::atomic<bool> m_linkRecordsDirty { false };
    juce::String m_recordSerial;

    JUCE_DECLARE_NON_COPYABLE (Device)
};

/** Reads a binary attribute of the device's plug-in object into `bytes` (replacing what it
    held; an empty value leaves it empty). False, with `bytes` unchanged, when the key holds
    another type or is absent, or when its value cannot be read. */
bool getBinaryAttribute (const Device& device, const char* key, std::vector<juce::uint8>& bytes);
} // namespace Linkora

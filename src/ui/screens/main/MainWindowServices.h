#pragma once

#include "ui/screens/imprinting/ImprintingScreen.h"
#include "core/WebException.h"
#include "devices/Device.h"
#include "devices/VornObjectPtr.h"
#include "ui/toolkit/ModalBox.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>

namespace Linkora
{
class BodyComponent;
class VornTheme;

/** What the main window reads of the attached device, taken fresh each time it asks. */
struct DeviceFacts
{
    juce::String kindName;          // the device's class name ("Torvane", "Torvane SE", "Zylbase", ...)
    juce::String userDisplayName;   // empty: the user has not set the device up yet
    juce::String deviceNameImage;   // the word mark shown in the header
    bool detached = false;
    bool restored = false;          // a factory restore was started
    int uploadedCount = 0;          // what the last upload sent
    int errorNumber = 0, errorCode = 0;
    int chargeState = 0;            // 0 none, 1 charging, 2 charged
    bool showsUploadResult = true;  // every model but the sensor-puck charger
    int sensorsToCalibrate = 0;
    bool imprinted = true;          // bands: set up through the imprinting screens
    unsigned int imprintState = 100;
    /** The configuration supports the device (its firmware record allows it). */
    bool supported = true;
    /** The device's firmware cannot run with this operating system. */
    bool firmwareOsIncompatible = false;
    /** Part of the body's make-up beyond the kind: the shoe-sensor unit's workout loop. */
    bool hasWorkoutLoop = false;

    /** What a body must have been built for to serve this device: its kind, and for the
        shoe-sensor unit whether it has the workout loop (which adds a tab). */
    juce::String bodyKey() const;
};

/**
    Everything the main window asks of the rest of the program: the attached device, the
    controller's requests, the boxes of other screens, the clock its animations run by, and
    quitting. The program installs one that reaches the controller; tests install their own
    to drive the window without devices, a controller or a running clock. Message thread.
*/
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    /** Facts of the current device; none unless exactly one is attached. */
    virtual std::optional<DeviceFacts> getCurrentDeviceFacts() const;
    virtual int getDeviceCount() const;

    /** Milliseconds of a steady clock: the drawer animation and the eased progress run by it. */
    virtual juce::uint32 now() const;

    /** Ends the program in an orderly way. */
    virtual void quit();
    /** Whether the application was asked to quit (a modal loop then ends early). */
    virtual bool isQuitRequested() const;

    //==============================================================================
    // The controller's requests; nothing happens where no controller listens.
    virtual void requestRetry() {}
    virtual bool isAwaitingRetry() const { return false; }
    virtual void requestFactoryReset (int /*kind*/) {}
    virtual void requestEscapeHatch() {}
    virtual void postSitRep (std::unique_ptr<WebException>) {}
    virtual void launchMemberPage() {}
    virtual void requestProfileSync() {}
    virtual bool isProfileSyncRequested() const { return false; }
    /** Whether the program waits for a device it was told to expect ("expect-device"). */
    virtual bool isDeviceExpected() const;

    //==============================================================================
    // Boxes of other screens. Null: no box for that.
    virtual std::unique_ptr<Modal> makeErrorAlert (int errorNumber, int subCode);
    /** An alert about the current device: texts may be message keys; the error pair decides
        REPORT and HELP. */
    virtual std::unique_ptr<Modal> makeAlert (const juce::String& text, const juce::String& otherButton,
                                              const juce::String& rightmostButton, int errorNumber, int subCode,
                                              bool closeOnDeviceChange);
    virtual std::unique_ptr<Modal> makeMultipleDevicesBox();
    /** The about box, filled for the devices attached now. */
    virtual std::unique_ptr<Modal> makeVersionBox();
    /** The question before a factory reset of the current device (the charger's resets its
        sensors); null without a device. */
    virtual std::unique_ptr<Modal> makeFactoryResetAlert();
    /** Runs the error-report box for no particular error, in its own modal loop. */
    virtual void runReportBox();
    /** Opens the support page for the current device and `helpKey` (the tab shown), or the
        general support page without a device. */
    virtual void openHelp (const juce::String& helpKey);
    /** The settings body for a device kind: the charger's from makeChargerBody, every other
        kind's (and the charger's without one) from createBodyFor. */
    virtual std::unique_ptr<BodyComponent> makeBody (const juce::String& kindName, const VornTheme* theme, Device* device);

    // Screens of the groups that are built later; each takes the device it is for (null when
    // none is attached) and answers null until its screen exists.
    /** The imprinting screen for a band that is not set up yet. */
    virtual std::unique_ptr<ImprintingScreen> makeImprintingScreen (Device* device);
    /** The box that greets a device the user has not set up yet. */
    virtual std::unique_ptr<Modal> makeFirstUseScreen (Device* device);
    /** The sensor-puck charger's body with its bays; null: the theme's plain background. */
    virtual std::unique_ptr<BodyComponent> makeChargerBody (Device* device, const VornTheme* theme);
    /** The shoe-sensor unit's calibration in one box, for the one sensor that wants it. */
    virtual std::unique_ptr<Modal> makeCalibrationBox (Device* device);
    /** The congratulations after that box was applied. */
    virtual std::unique_ptr<Modal> makeCalibrationCongratulations (Device* device);
    /** The greeting for the charger's pucks, when they are to be greeted; null otherwise. */
    virtual std::unique_ptr<Modal> makeChargerWelcomeBox (Device* charger);
    /** The charger's ready pucks have seen the greeting. */
    virtual void markChargerPucksGreeted (Device* charger);
    /** Sets the current device's clock from the host's. */
    virtual void setDeviceClockFromHost();

    /** Runs a box's own modal loop and answers its result. */
    virtual int runModalLoop (Modal& box);

    virtual void launchInBrowser (const juce::String& url);
};
} // namespace Linkora

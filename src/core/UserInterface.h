#pragma once

#include "LinkoraError.h"
#include "MainWindowState.h"
#include "ResultCodes.h"
#include "SitRep.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    What the controller and the device routines ask of the user interface. The screens
    register their implementation at start-up; until then (and in tests without windows)
    a quiet stand-in answers. Message thread only.
*/
class UserInterface
{
public:
    virtual ~UserInterface() = default;

    /** Sets the main window's state; an unchanged state is ignored. */
    virtual void setState (MainWindowState state) = 0;
    virtual MainWindowState getState() const = 0;
    /** Shows a status text (a message key). */
    virtual void setStatusText (const juce::String& key) = 0;
    /** Shows a status text (a message key) that holds only for a moment ("saved"); the window
        shows its state's own text again after a few seconds. */
    virtual void setPassingStatusText (const juce::String& key) { setStatusText (key); }
    /** Shows the progress of the current work, 0.0 to 1.0. */
    virtual void setProgress (double fraction) = 0;
    /** Shows a situation report. */
    virtual void showSitRep (const SitRep& report) = 0;
    /** Prepares the window for the current device. */
    virtual void newDevice() = 0;
    /** Switches the tray menu's "Restore..." item off. */
    virtual void disableRestoreMenuItem() = 0;
    /** Offers the factory restore of the device for an error pair of code 12. */
    virtual void resetToFactoryDefaults (int code, int subCode) = 0;
    /** Calls the refresh hook of the body the window shows. */
    virtual void refreshCurrentBody() = 0;
    /** Runs the factory-restore prompt modally; ModalResult::rightmostButton means RESTORE. */
    virtual int runEscapeHatchBox() = 0;
    /** Runs the error alert for an error pair modally; ModalResult::noBox when there is no
        alert for it. */
    virtual int runErrorAlert (const LinkoraError& error, const juce::String& deviceName) = 0;
    /** Opens a web page in the user's browser. False when no browser could be started: the
        user has then been told so (showPageNotOpened) before this returns. */
    virtual bool launchInBrowser (const juce::String& url) = 0;
    /** Tells the user that no browser could be started for a web page, with its address to
        copy into one by hand; runs modally until the user closes it. */
    virtual void showPageNotOpened (const juce::String& /*url*/) {}
    /** Runs an update offer for the current device modally (`kind`: UpdateBoxKind), with the
        more-info link and text (or the release notes) and the error pair a bad-state offer
        names; with `restoresFactorySettings` the offer says that the update restores the
        device to its factory settings. ModalResult::rightmostButton means UPDATE; noBox when
        no box could be made. */
    virtual int runUpdateBox (int kind, const juce::String& moreInfoUrl, const juce::String& moreInfoText,
                              const LinkoraError& error, bool restoresFactorySettings) = 0;
    /** Runs a firmware-download alert modally (`kind`: FirmwareAlertKind) for its error pair;
        ModalResult::rightmostButton means TRY AGAIN; noBox when there is no alert. */
    virtual int runFirmwareAlert (int kind, const LinkoraError& error) = 0;
    /** Runs a device alert modally (`kind`: DeviceAlertKind) for the current device;
        ModalResult::rightmostButton means TRY AGAIN; noBox when there is no alert. */
    virtual int runDeviceAlert (int kind);
    /** Ends the program in an orderly way (the application quits on the message thread). */
    virtual void quitApplication();

    //==============================================================================
    // The end of a device's first pass. Without a window there is nothing to do.

    /** Calls the update hook of the body the window shows (the device's data may have changed). */
    virtual void updateCurrentBody() {}
    /** Notes that the member web site was opened for the user after an upload. */
    virtual void setWebPageOpened (bool) {}

    /** The modal box the window keeps queued until it can be shown. */
    struct PendingModalBox
    {
        bool queued = false;        // a box waits in the queue
        bool ready = false;         // ... and may be shown
        int itemCount = 0;          // what it has to show; none: it stays unshown
        bool otherBoxOpen = false;  // the window shows another box now
        bool showNow = false;       // the window's show-now flag
    };
    virtual PendingModalBox getPendingModalBox() const { return {}; }
    /** Sets or clears the window's show-now flag. */
    virtual void setShowPendingModalBoxNow (bool) {}
    /** Shows the queued box now and empties the queue. */
    virtual void showPendingModalBox() {}
    /** Starts the window's timer that looks at the queued box again (timer 3). */
    virtual void startPendingModalBoxTimer (int /*intervalMs*/) {}

    //==============================================================================
    // What the device routines read of the status panel's progress bar: they wait while it
    // is visible, below its target and still easing up.
    struct ProgressView
    {
        bool visible = false;
        double shown = 0.0, target = 0.0;
        bool easing = false;
    };
    virtual ProgressView getProgressView() const { return {}; }

    /** Brings the main window in front of the others without taking the keyboard focus. */
    virtual void bringToFront() {}
};

/** The registered user interface, or the quiet stand-in. */
UserInterface& getUserInterface();

/** Registers the screens' implementation (null: back to the stand-in). */
void setUserInterface (UserInterface* ui);
} // namespace Linkora

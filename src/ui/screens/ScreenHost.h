#pragma once

#include "devices/Device.h"
#include "devices/VornObjectPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class Modal;
class VornTheme;

/**
    What the screens ask of the window that shows them. The window registers itself here when
    it is made and leaves when it goes, so no screen group needs the window's own header; until
    then (and in tests without a window) a quiet stand-in answers. Tests that want to observe
    the screens register a stand-in of their own. Message thread only.
*/
class ScreenHost
{
public:
    virtual ~ScreenHost() = default;

    /** Runs a box modally over the window and answers its result (ModalResult::noBox for
        none); the caller keeps the box. Without a window the box runs its own modal loop. */
    virtual int runModalBox (Modal* box) = 0;
    /** The component boxes belong to and centre on; null without a window. */
    virtual juce::Component* getBoxOwner() = 0;
    /** The theme the window shows now; never null (the default theme without a window). */
    virtual VornTheme* getTheme() const = 0;
    /** The one attached device; none unless exactly one is attached. The one way screens
        reach it; the counted handle keeps the device alive while the caller holds it. */
    virtual VornObjectPtr<Device> getAttachedDevice() const = 0;

    /** Shows a status text (a message key, or a translated text) in the window's header. */
    virtual void setStatusText (const juce::String& text) = 0;
    /** Shows a status text that holds only for a moment (a report sent), then the state's own. */
    virtual void setPassingStatusText (const juce::String& text) = 0;
    /** Re-derives the status text of a ready device (an earlier "saved" no longer holds). */
    virtual void updateReadyStatus() = 0;
    /** Shows the charger's charge state in the window's header. */
    virtual void showChargeState (int chargeState) = 0;
    /** Brings the window in front of the others without taking the focus from a box. */
    virtual void bringToFront() = 0;
    /** Opens the member's page on the service's web site. */
    virtual void launchMemberPage() = 0;
};

/** The registered host (the window), or the quiet stand-in. */
ScreenHost& getScreenHost();

/** Registers the window (null: back to the stand-in). */
void setScreenHost (ScreenHost* host);
} // namespace Linkora

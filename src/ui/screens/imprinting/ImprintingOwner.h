#pragma once

#include "core/SitRep.h"
#include "core/WebException.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class VornTheme;

/**
    What a set-up screen asks of the window it covers: the status line, the window's own
    alerts and menus, the settings body behind it. The program hands the main window's; the
    tests hand one that records. Message thread.
*/
class ImprintingOwner
{
public:
    virtual ~ImprintingOwner() = default;

    /** The theme the window shows (the pages take their layout from it); may be null. */
    virtual const VornTheme* getTheme() const = 0;

    virtual void showStatusText (const juce::String& text) = 0;
    virtual void showStatusProgress (const juce::String& text, float progress) = 0;

    /** Hands a web failure to the controller, which reports it back as a situation report. */
    virtual void postSitRep (std::unique_ptr<WebException> failure) = 0;
    /** Builds and runs the alert for a report; answers its result. */
    virtual int alertFromSitRep (const SitRep& report) = 0;
    virtual void requestRetry() = 0;

    virtual void confirmFactoryReset() = 0;
    virtual void openHelp() = 0;
    /** Shows the settings body's tab of that name (when there is a body). */
    virtual void selectBodyTab (const juce::String& name) = 0;
    virtual void showFactoryResetButton() = 0;
    /** Brings the window forward without taking the keyboard focus. */
    virtual void bringToFront() = 0;
    /** Opens the program's menu (About, Settings, Report, Restore, Quit) at the pointer, as a
        right click on the window's header does. */
    virtual void showProgramMenu() = 0;
};
} // namespace Linkora

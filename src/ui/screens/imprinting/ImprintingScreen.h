#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class Device;
class SitRep;

/**
    A screen that guides the user through setting up a band, laid over the main window while
    it is active. The window drives it through these hooks: it polls it with the device,
    offers it situation reports first, lets it show its own status and removes it once it
    says it has finished. Message thread.
*/
class ImprintingScreen : public juce::Component
{
public:
    /** Whether the screen is taking the user through its pages now. */
    virtual bool isActive() const = 0;
    /** One step of its work with the device. */
    virtual void poll (Device& device) = 0;
    virtual bool isFinished() const = 0;
    /** True when it shows the report itself; `result` is then the report's answer. */
    virtual bool offerSitRep (const SitRep&, int& /*result*/) { return false; }
    /** Shows its own status in the main window's status panel. */
    virtual void showStatus() {}
    /** Builds its pages anew (after a factory reset). */
    virtual void rebuildPages() {}
};
} // namespace Linkora

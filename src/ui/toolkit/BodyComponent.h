#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace Linkora
{
class SitRep;
class VornTheme;

/**
    The base of everything the main window shows in its body area: device bodies, the tabbed
    body, settings and calibration tabs, imprinting pages. The main window and the tabbed
    body drive a body through these operations without knowing its class. The component name
    is the body's key. Message thread.
*/
class BodyComponent : public juce::Component
{
public:
    BodyComponent() = default;

    /** The component name as UTF-8 text. */
    virtual std::string getBodyName() const;

    /** This body when its name is `name`, else null (a tabbed body also looks in its tabs). */
    virtual BodyComponent* findBody (const juce::String& name);

    /** Free for a body's own use; does nothing here. */
    virtual void notify (int) {}

    /** Brings a page of the body into view: with an empty name the first, else the one of
        that name; a body without pages does nothing. */
    virtual void showTab (const juce::String& /*name*/) {}

    /** Loads the values from the device and starts what the body needs (timers, pollers). */
    virtual void enter() = 0;
    /** Reloads after the controller's web check (settings tabs do as enter). */
    virtual void refresh() = 0;
    /** Writes the values to the device. */
    virtual void save() = 0;
    /** Stops what enter started. */
    virtual void exit() = 0;

    /** Free for a body's own use (the charger's body stops its poller in the first and
        restarts it in the second); nothing here. */
    virtual void suspend() {}
    virtual void resume() {}

    /** A task the body left half done starts again from its first step (the drawer closed,
        or opens anew); nothing here. */
    virtual void startOver() {}

    /** A modal box opens over the body, and closes again; nothing here. */
    virtual void modalBoxOpening() {}
    virtual void modalBoxClosed() {}

    /** Gives the keyboard focus to the body. */
    virtual void grabFocus();

    /** True when the body shows the report itself; false here (not handled). */
    virtual bool offerSituationReport (const SitRep& report);

    /** Locks or unlocks the body's own navigation (a tabbed body's side menu) while something
        covers the body or a factory reset runs; nothing here. */
    virtual void setNavigationLocked (bool) {}

    /** Places the popup next to the anchor where the theme says (0, 0 for a theme without
        popups), shows it and brings it to the front. */
    virtual void showPopup (juce::Component* popup, juce::Component* anchor);

    /** Hides the popup; nothing for null. */
    virtual void hidePopup (juce::Component* popup);

    /** The theme the body draws in and places popups by; not owned. A body made of pages
        passes a new theme on to them. A body given none wears the default theme. */
    virtual void setTheme (const VornTheme* theme) { m_theme = theme; }
    const VornTheme& getTheme() const;

    /** Told when a page of the body comes into view (the main window watches for its
        calibration tab). */
    std::function<void (BodyComponent&)> onTabShown;

private:
    const VornTheme* m_theme = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BodyComponent)
};
} // namespace Linkora

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>

namespace Linkora
{
class Device;
class ImageComponent;
class ImprintingPage;
class SitRep;
class VornTheme;

/**
    A screen that guides the user through setting up a band, laid over the main window while
    it is active. The window drives it through the hooks below: it polls it with the device,
    offers it situation reports first, lets it show its own status and removes it once it
    says it has finished.

    The screen shows one named page at a time in its body, which sits at (147, 65) over the
    window's 721 x 446 content. It owns every page registered with addPage; a page is either
    the one shown or detached. Message thread.
*/
class ImprintingScreen : public juce::Component
{
public:
    /** `background` names the body's embedded image (none: a plain 721 x 381 body). */
    explicit ImprintingScreen (const char* background = nullptr);
    ~ImprintingScreen() override;

    static constexpr int screenWidth = 721;
    static constexpr int screenHeight = 446;
    static constexpr int pageWidth = 721;
    static constexpr int pageHeight = 381;
    static constexpr int bodyX = 147;
    static constexpr int bodyY = 65;

    //==============================================================================
    // The window's hooks.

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

    //==============================================================================
    // What its pages ask of it.

    /** The imprint state the screen last entered. */
    virtual unsigned int getImprintingState() const { return 0; }
    /** The band's charge in percent, as the screen reads it. */
    virtual int getImprintBatteryPercent() const { return 0; }
    /** The user has finished with the screen: the window may remove it. */
    virtual void close() {}
    /** The personalisation page's link, and the member page asked for while the screen runs:
        opens the service's set-up page for this band. False when the screen has no page of
        its own (the member's page is then the one to open). */
    virtual bool launchVornNet() { return false; }
    /** Shows the charge in the window's status line. */
    virtual void showChargeStatus (const juce::String& /*text*/, float /*progress*/, bool /*withProgress*/) {}
    /** Where the pages take their layout from; may be null. */
    virtual const VornTheme* getTheme() const { return nullptr; }

    //==============================================================================
    // Pages.

    /** Registers a page under a name, once; the screen owns it from now on. */
    void addPage (const juce::String& name, std::unique_ptr<ImprintingPage> page);
    /** Shows the page of that name; an unknown name empties the body. */
    void showPage (const juce::String& name);
    /** Shows the page (or none); showing the page already shown does nothing. */
    void showPage (ImprintingPage* page);
    ImprintingPage* getCurrentPage() const { return m_currentPage; }
    ImprintingPage* findPage (const juce::String& name) const;

    bool hitTest (int x, int y) override;
    /** Deletes every page (the body is left empty). */
    void clearPages();
    juce::Component& getBody() const;

    /** A label sized to its text in the fitted font, as every page makes them. */
    static std::unique_ptr<juce::Label> createLabel (const juce::String& name, const juce::String& text, const juce::Font& font,
                                                     juce::Colour colour, juce::Justification justification);

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    std::unique_ptr<ImageComponent> m_body;
    std::map<juce::String, std::unique_ptr<ImprintingPage>> m_pages;
    ImprintingPage* m_currentPage = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImprintingScreen)
};
} // namespace Linkora

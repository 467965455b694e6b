#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class BodyComponent;
class MainWindow;
class VornTheme;
class WindowFrame;
struct DeviceFacts;

/**
    The main window's device body and its theme: which theme a device kind gets, the header
    image shown, the body built for the attached device's kind (kept while devices of that kind
    come and go), its calibration tab, and locking its navigation while something covers it.
    The window's calls on the body go through here. Message thread.
*/
class BodyHost
{
public:
    explicit BodyHost (MainWindow& window);
    ~BodyHost();

    /** The frame whose footer and battery follow the theme; set once the frame exists. The
        starting theme's caption goes over it then, as a theme change would put it. */
    void setFrame (WindowFrame& frame);

    /** The theme of a device kind, as the device-family table gives it (the waiting
        window's for none). */
    static VornTheme* themeForKind (const juce::String& kindName);
    void setTheme (VornTheme* theme);
    VornTheme* getTheme() const { return m_theme; }
    VornTheme* applyDeviceTheme (const DeviceFacts& device);
    /** The header drawn now: the theme's, or a new device's before its theme is applied. */
    const juce::Image& getHeaderImage() const { return m_headerImage; }
    /** A new device's header before its theme is applied. */
    void showHeaderOf (const juce::String& kindName);

    /** Builds the body for the device unless the body is already for its kind. */
    void buildBody (const DeviceFacts& device);
    BodyComponent* getBody() const { return m_body.get(); }
    /** The body's tab named "calibrate"; null when it has none. */
    BodyComponent* getCalibrationTab() const { return m_calibrationTab; }

    void setNavigationLocked (bool locked);
    bool isNavigationLocked() const { return m_navigationLocked; }

    /** Whether the body serves a device now. While its device is away the body neither shows
        nor takes input: it holds the values of a device that is gone, its tabs would change
        none, and the next device must not be seen under them. A body built meanwhile starts
        withdrawn as well. */
    void setServingDevice (bool serving);
    bool isServingDevice() const { return m_servingDevice; }

    /** The body's hooks, when there is a body. */
    void refresh();
    void enter();
    void exit();
    void grabFocus();
    void showTab (const juce::String& name);

    /** Takes the body and the theme's header component out of the window (before it goes). */
    void tearDown();

private:
    void showCaptionOf (VornTheme& theme);
    void showServing();

    MainWindow& m_window;
    WindowFrame* m_frame = nullptr;
    VornTheme* m_theme = nullptr;
    juce::Image m_headerImage;
    juce::Component* m_themeCaption = nullptr;  // the theme's own words on the window, owned by the theme
    std::unique_ptr<BodyComponent> m_body;
    BodyComponent* m_calibrationTab = nullptr;  // owned by m_body
    juce::String m_bodyKey;
    bool m_navigationLocked = false;
    bool m_servingDevice = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BodyHost)
};
} // namespace Linkora

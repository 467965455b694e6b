#include "BodyHost.h"
#include "MainWindow.h"
#include "WindowFrame.h"

#include "core/Log.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
constexpr int footerY = 329;
} // namespace

BodyHost::BodyHost (MainWindow& window) : m_window (window)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (themeRegistry().empty())
        buildThemeRegistry();
    m_theme = findTheme (waitingThemeName);
    jassert (m_theme != nullptr);
    m_headerImage = m_theme->getHeaderImage();
}

BodyHost::~BodyHost()
{
    tearDown();
}

void BodyHost::tearDown()
{
    if (m_themeCaption != nullptr)
        m_window.removeChildComponent (m_themeCaption);
    m_themeCaption = nullptr;
    m_calibrationTab = nullptr;
    m_body.reset();
}

VornTheme* BodyHost::themeForKind (const juce::String& kindName)
{
    return DeviceFamilies::themeFor (kindName);
}

void BodyHost::setTheme (VornTheme* theme)
{
    if (theme == nullptr || theme == m_theme)
        return;
    if (m_themeCaption != nullptr)
        m_window.removeChildComponent (m_themeCaption);
    m_themeCaption = nullptr;
    m_theme = theme;
    showCaptionOf (*theme);
    m_headerImage = theme->getHeaderImage();
    m_frame->layoutFooter (*m_theme);
    m_frame->restartBattery (*m_theme);
    if (m_body != nullptr)
        m_body->setTheme (m_theme);
    m_window.repaint();
}

void BodyHost::setFrame (WindowFrame& frame)
{
    m_frame = &frame;
    // The window starts on the waiting theme, which no later theme change brings again.
    showCaptionOf (*m_theme);
}

void BodyHost::showCaptionOf (VornTheme& theme)
{
    // The waiting window says what to do ("Connect your device") under its picture.
    if (auto* caption = theme.getCaptionComponent())
    {
        caption->setInterceptsMouseClicks (false, false);
        m_window.addAndMakeVisible (caption);
        m_themeCaption = caption;
    }
}

VornTheme* BodyHost::applyDeviceTheme (const DeviceFacts& device)
{
    auto* theme = themeForKind (device.kindName);
    setTheme (theme);
    return theme;
}

void BodyHost::showHeaderOf (const juce::String& kindName)
{
    if (auto* theme = themeForKind (kindName))
        m_headerImage = theme->getHeaderImage();
    m_window.repaint (0, 0, MainWindow::windowWidth, MainWindow::headerHeight);
}

void BodyHost::buildBody (const DeviceFacts& device)
{
    // A device of the kind the body was built for keeps the body (and its tabs), unless the
    // body would show it tabs it does not have.
    if (device.detached || device.bodyKey() == m_bodyKey)
        return;
    auto& drawerContent = m_frame->getDrawerContent();
    if (m_body != nullptr)
        drawerContent.removeChildComponent (m_body.get());
    m_calibrationTab = nullptr;
    m_body.reset();
    applyDeviceTheme (device);
    m_bodyKey = device.bodyKey();
    const auto deviceObject = getScreenHost().getAttachedDevice();
    m_body = m_window.getServices().makeBody (device.kindName, m_theme, deviceObject.get());
    if (m_body == nullptr)
        return;
    LK_LOG (LogInfo, "body for %s in theme %s\n", device.kindName.toRawUTF8(), m_theme->getName().c_str());
    m_calibrationTab = m_body->findBody ("calibrate");
    m_body->onTabShown = [this] (BodyComponent& tab) { m_window.bodyTabShown (tab); };
    m_body->setBounds (0, 0, MainWindow::windowWidth, footerY);
    drawerContent.addChildComponent (*m_body);
    showServing();
    m_body->toBack();
    // A body made while an imprinting screen or a factory reset holds the navigation starts locked.
    if (m_navigationLocked)
        m_body->setNavigationLocked (true);
    if (! m_theme->getBatteryImages().empty())
        m_frame->showBattery();
}

void BodyHost::setNavigationLocked (bool locked)
{
    m_navigationLocked = locked;
    if (m_body != nullptr)
        m_body->setNavigationLocked (locked);
}

void BodyHost::setServingDevice (bool serving)
{
    m_servingDevice = serving;
    showServing();
}

void BodyHost::showServing()
{
    if (m_body == nullptr)
        return;
    // Disabling also takes the keyboard focus from a field of the body and closes an open list.
    m_body->setEnabled (m_servingDevice);
    m_body->setVisible (m_servingDevice);
}

void BodyHost::refresh()
{
    if (m_body != nullptr)
        m_body->refresh();
}

void BodyHost::enter()
{
    if (m_body != nullptr)
        m_body->enter();
}

void BodyHost::exit()
{
    if (m_body != nullptr)
        m_body->exit();
}

void BodyHost::grabFocus()
{
    if (m_body != nullptr)
        m_body->grabFocus();
}

void BodyHost::showTab (const juce::String& name)
{
    if (m_body != nullptr)
        m_body->showTab (name);
}
} // namespace Linkora

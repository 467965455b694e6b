#include "LinkoraTrayComponent.h"
#include "TrayMenuController.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ResourceRegistry.h"
#include "ui/screens/ScreenHost.h"

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraTrayComponent";

LinkoraTrayComponent::LinkoraTrayComponent (TrayMenuController& menuController) : m_menuController (menuController)
{
    // The toolkit's tray component makes itself a top-level window as it is constructed, and
    // would keep that window for a later call of the same style.
    removeFromDesktop();
    setSize (iconSize, iconSize);
    if (hasResource ("icon_32x32_png"))
    {
        m_icon = getResourceImage ("icon_32x32_png");
        Platform::TrayIconDock::Listener& listener = *this;
        m_dock = std::make_unique<Platform::TrayIconDock> (listener, iconSize, iconSize, applicationName);
        if (m_dock->isOpen())
        {
            // Inside the dock's window: mapping this window shows nothing until a host maps
            // the dock's.
            addToDesktop (0, m_dock->getNativeWindow());
            setVisible (true);
        }
        else
        {
            LK_LOG (LogError, "the tray icon has no window: the program runs without one\n");
        }
    }
    setIconTooltip (applicationName);
}

LinkoraTrayComponent::~LinkoraTrayComponent()
{
    // The icon's window lives inside the dock's and must go first.
    removeFromDesktop();
    m_dock.reset();
}

void LinkoraTrayComponent::paint (juce::Graphics& g)
{
    g.drawImage (m_icon, getLocalBounds().toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

bool LinkoraTrayComponent::isOnScreen() const { return m_dock != nullptr && m_dock->isIconOnScreen(); }

void LinkoraTrayComponent::trayIconResized (int width, int height)
{
    const auto scale = getDesktopScaleFactor();
    setSize (juce::roundToInt (width / scale), juce::roundToInt (height / scale));
}

void LinkoraTrayComponent::trayHostChanged (bool docked)
{
    if (docked)
    {
        LK_LOG (LogInfo, "the tray icon asks the tray host to dock it\n");
        return;
    }
    LK_LOG (LogInfo, "the tray host went away: the tray icon waits for the next one\n");
    // Later, not from inside the dock's reading of its events.
    juce::MessageManager::callAsync ([icon = juce::Component::SafePointer<LinkoraTrayComponent> (this)] {
        if (icon != nullptr)
            icon->m_menuController.trayHostLost();
    });
}

bool LinkoraTrayComponent::takesPressUnderBox (juce::Point<int>, const juce::ModifierKeys& buttons) const
{
    // Every press: the menu, and the click that brings back a window put away while a box
    // waits on it (the window comes back under its boxes).
    return buttons.isAnyMouseButtonDown();
}

void LinkoraTrayComponent::mouseDown (const juce::MouseEvent& event)
{
    // A walk on a busy machine tells from this a press the program took from one that never came.
    LK_LOG (LogDebug, "tray icon pressed (%s)\n", event.mods.isPopupMenu() ? "menu" : "bring back");
    if (event.mods.isPopupMenu())
    {
        m_menuController.showMenu();
        return;
    }
    // Any other button opens nothing; it brings back a window the user put away.
    getScreenHost().bringToFront();
}
} // namespace Linkora

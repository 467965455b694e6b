#include "ModalStacking.h"
#include "ModalBox.h"
#include "core/Log.h"
#include "platform/HeldWindows.h"
#include "platform/IconifyWatch.h"
#include "platform/WindowStacking.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "ModalStacking";

namespace
{
bool restackAsked = false;
std::function<void()> minimiseHandler;

/** A box window taken off the screen, with the native window it had then (kept to let go of it
    once the component is gone). */
struct HeldWindow
{
    juce::Component::SafePointer<juce::Component> window;
    void* handle = nullptr;
};
/** The box windows taken off the screen with the main window, until they are put back. */
std::vector<HeldWindow> windowsOffScreen;

/** A box window without its native window while the main window is away, with the style to
    make it again with. */
struct WindowOffDesktop
{
    juce::Component::SafePointer<juce::Component> window;
    int styleFlags = 0;
};
/** Boxes first, each before its companions: a box put back makes its shadow anew. */
std::vector<WindowOffDesktop> windowsOffDesktop;

void addWindowOf (std::vector<void*>& order, const juce::Component& component)
{
    if (auto* peer = component.getPeer())
        order.push_back (peer->getNativeHandle());
}

/** The windows of every open modal component, top first: the one that went modal last, each
    box's shadow right under the box it belongs to (over the box below). A shadow over its box
    would darken the box's rim and cover its transparent corners. */
template <typename Visit>
void forEachOpenWindow (Visit&& visit)
{
    auto& modals = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* component = modals.getModalComponent (i))
        {
            visit (*component);
            if (const auto* box = dynamic_cast<const Modal*> (component))
                for (auto* companion : box->getCompanionWindows())
                    if (companion != nullptr)
                        visit (*companion);
        }
}

/** The open box whose native window this is; null when none is. */
juce::Component* openBoxWithWindow (void* handle)
{
    auto& modals = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* component = modals.getModalComponent (i))
            if (auto* peer = component->getPeer(); peer != nullptr && peer->getNativeHandle() == handle)
                return component;
    return nullptr;
}

/** Hears the window manager iconify an open box, which the toolkit notices only later. It
    lives while boxes are open (its connection goes with the last of them, long before the
    toolkit's event loop ends). */
std::unique_ptr<Platform::IconifyWatch> openBoxesWatch;

/** When the boxes were last put back on the screen (the message-loop clock), 0 before. */
juce::uint32 boxesBackAt = 0;
/** How long after that a window manager may still be taking the boxes up again. */
constexpr juce::uint32 boxesSettleMs = 1000;

void openBoxIconified (void* window)
{
    // Some window managers iconify a box for a moment as they show it again with its window
    // (and show it again by themselves): an iconify in that time is looked at again once it is
    // over, and counts only if it lasted. The toolkit never reads a watched box as iconified.
    const auto sinceBack = juce::Time::getMillisecondCounter() - boxesBackAt;
    if (boxesBackAt != 0 && sinceBack < boxesSettleMs)
    {
        juce::Timer::callAfterDelay ((int) (boxesSettleMs - sinceBack) + 1, [window] {
            if (openBoxWithWindow (window) != nullptr && Platform::isIconifiedByWindowManagerNow (window))
                openBoxIconified (window);
        });
        return;
    }
    if (auto* box = openBoxWithWindow (window))
        ModalStacking::boxMinimised (*box);
}

/** Watches an open box for the window manager's iconify, which either the watch or the
    toolkit's attempt to show the box again brings to light first. */
void watchForIconify (void* window)
{
    if (openBoxesWatch == nullptr)
    {
        openBoxesWatch = std::make_unique<Platform::IconifyWatch> ([] (void* changedWindow, bool iconified) {
            if (iconified)
                openBoxIconified (changedWindow);
            else
                Platform::withdrawAgainIfShown (changedWindow);
        });
        Platform::setIconifiedMapHandler (&openBoxIconified);
    }
    openBoxesWatch->watch (window);
    Platform::guardIconifiedWindow (window);
}

/** Takes one window off the screen, once. */
void holdOffScreen (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr || ! window.isVisible())
        return;
    for (const auto& held : windowsOffScreen)
        if (held.window == &window && held.handle == peer->getNativeHandle())
            return;
    Platform::holdOffScreen (peer->getNativeHandle());
    windowsOffScreen.push_back ({ &window, peer->getNativeHandle() });
}

/** Lets go of the windows whose component has gone or changed its native window, and of
    `leaving`'s own. */
void forgetGoneWindows (const juce::Component* leaving)
{
    windowsOffDesktop.erase (std::remove_if (windowsOffDesktop.begin(), windowsOffDesktop.end(),
                                             [leaving] (const WindowOffDesktop& gone) {
                                                 return gone.window == nullptr || gone.window == leaving;
                                             }),
                             windowsOffDesktop.end());
    windowsOffScreen.erase (std::remove_if (windowsOffScreen.begin(), windowsOffScreen.end(),
                                            [leaving] (const HeldWindow& held) {
                                                auto* peer = held.window != nullptr ? held.window->getPeer() : nullptr;
                                                const bool gone = held.window == nullptr || held.window == leaving
                                                                  || peer == nullptr || peer->getNativeHandle() != held.handle;
                                                if (gone)
                                                    Platform::forgetHeldWindow (held.handle);
                                                return gone;
                                            }),
                            windowsOffScreen.end());
}
/** Destroys the window's native window, keeping the component as it is. */
void takeOffDesktop (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    auto* handle = peer->getNativeHandle();
    windowsOffDesktop.push_back ({ &window, peer->getStyleFlags() });
    windowsOffScreen.erase (std::remove_if (windowsOffScreen.begin(), windowsOffScreen.end(),
                                            [handle] (const HeldWindow& held) { return held.handle == handle; }),
                            windowsOffScreen.end());
    Platform::forgetHeldWindow (handle);
    Platform::unguardWindow (handle);
    // The toolkit cancels a modal component that stops showing only as it hears of a change of
    // its visibility or its place among the windows, which removing the peer does not send;
    // putting the peer back does, and finds the box showing again.
    window.removeFromDesktop();
}
} // namespace

void ModalStacking::restackSoon()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (restackAsked)
        return;
    // A message that cannot be posted (the loop is going away) leaves the next ask free.
    restackAsked = juce::MessageManager::callAsync ([] {
        restackAsked = false;
        restack();
    });
}

void ModalStacking::restack()
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<void*> topFirst;
    forEachOpenWindow ([&topFirst] (juce::Component& window) { addWindowOf (topFirst, window); });
    Platform::stackWindows (topFirst);
    auto& modals = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* component = modals.getModalComponent (i); component != nullptr && component->getPeer() != nullptr)
            watchForIconify (component->getPeer()->getNativeHandle());
    // What the restack uncovers is drawn again whole, after it: the server's word of the
    // uncovered part is not to be relied on, and a box left showing the one beneath it while
    // it takes the keys would have the user answer a box they cannot see.
    forEachOpenWindow ([] (juce::Component& window) { window.repaint(); });
}

void ModalStacking::setOpenBoxesOnScreen (bool onScreen)
{
    JUCE_ASSERT_MESSAGE_THREAD
    forgetGoneWindows (nullptr);
    if (! onScreen)
    {
        forEachOpenWindow ([] (juce::Component& window) { holdOffScreen (window); });
        return;
    }
    if (! windowsOffDesktop.empty() || ! windowsOffScreen.empty())
        boxesBackAt = juce::jmax (1u, juce::Time::getMillisecondCounter());
    // Made anew where they were: a visible one is shown at once, with the window-manager state
    // (off the task bar, kept above) its style gives it.
    for (auto& gone : windowsOffDesktop)
        if (gone.window != nullptr && ! gone.window->isOnDesktop())
            gone.window->addToDesktop (gone.styleFlags);
    windowsOffDesktop.clear();
    // Back as they were: a box that has been hidden meanwhile stays off the screen.
    for (auto& held : windowsOffScreen)
    {
        if (! held.window->isVisible())
        {
            Platform::forgetHeldWindow (held.handle);
            continue;
        }
        const auto* peer = held.window->getPeer();
        Platform::showHeldWindow (held.handle, (peer->getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar) == 0,
                                  held.window->isAlwaysOnTop());
    }
    windowsOffScreen.clear();
    restack();
}

void ModalStacking::takeOpenBoxesOffDesktop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The program's own boxes lose their native windows; anything else modal (a toolkit menu
    // open at this moment) is only held off the screen, after them, so that no box window is
    // withdrawn just before it is destroyed.
    auto& modals = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* box = dynamic_cast<Modal*> (modals.getModalComponent (i)))
        {
            const auto companions = box->getCompanionWindows();
            takeOffDesktop (*box);
            for (auto* companion : companions)
                if (companion != nullptr)
                    takeOffDesktop (*companion);
        }
    setOpenBoxesOnScreen (false);
}

void ModalStacking::boxMinimised (juce::Component& box)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Both the toolkit and the watch may tell of the same iconify.
    if (auto* peer = box.getPeer(); peer == nullptr || Platform::isHeldOffScreen (peer->getNativeHandle()))
        return;
    LK_LOG (LogInfo, "a box was minimised by the window manager: the window goes with it\n");
    holdOffScreen (box);
    if (const auto* modal = dynamic_cast<const Modal*> (&box))
        for (auto* companion : modal->getCompanionWindows())
            if (companion != nullptr)
                holdOffScreen (*companion);
    // Later, not from inside the toolkit's handling of the box's window.
    juce::MessageManager::callAsync ([] {
        if (minimiseHandler)
            minimiseHandler();
    });
}

void ModalStacking::setMinimiseHandler (std::function<void()> handler) { minimiseHandler = std::move (handler); }

void ModalStacking::forgetWindowsOf (const juce::Component& box)
{
    JUCE_ASSERT_MESSAGE_THREAD
    forgetGoneWindows (&box);
    if (auto* peer = box.getPeer())
        Platform::unguardWindow (peer->getNativeHandle());
    auto& modals = *juce::ModalComponentManager::getInstance();
    const int open = modals.getNumModalComponents();
    if (open == 0 || (open == 1 && modals.getModalComponent (0) == &box))
        openBoxesWatch.reset();
}
} // namespace Linkora

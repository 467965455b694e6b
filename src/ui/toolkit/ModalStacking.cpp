#include "ModalStacking.h"
#include "ModalBox.h"
#include "platform/WindowStacking.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
namespace
{
bool restackAsked = false;
/** The box windows taken off the screen with the main window, until they are put back. */
std::vector<juce::Component::SafePointer<juce::Component>> windowsOffScreen;

void addWindowOf (std::vector<void*>& order, const juce::Component& component)
{
    if (auto* peer = component.getPeer())
        order.push_back (peer->getNativeHandle());
}

/** The windows of every open modal component, top first: the one that went modal last, each
    box's shadow right over the box it belongs to (never over the box above). */
template <typename Visit>
void forEachOpenWindow (Visit&& visit)
{
    auto& modals = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* component = modals.getModalComponent (i))
        {
            if (const auto* box = dynamic_cast<const Modal*> (component))
                for (auto* companion : box->getCompanionWindows())
                    if (companion != nullptr)
                        visit (*companion);
            visit (*component);
        }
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
    // The toolkit maps a window again as it brings the boxes forward (its "put this one
    // behind that one" does): the boxes taken off the screen go off it again.
    for (auto& window : windowsOffScreen)
        if (window != nullptr)
            if (auto* peer = window->getPeer())
                peer->setVisible (false);
    std::vector<void*> topFirst;
    forEachOpenWindow ([&topFirst] (juce::Component& window) { addWindowOf (topFirst, window); });
    Platform::stackWindows (topFirst);
    // What the restack uncovers is drawn again whole, after it: the server's word of the
    // uncovered part is not to be relied on, and a box left showing the one beneath it while
    // it takes the keys would have the user answer a box they cannot see.
    forEachOpenWindow ([] (juce::Component& window) { window.repaint(); });
}

void ModalStacking::setOpenBoxesOnScreen (bool onScreen)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! onScreen)
    {
        forEachOpenWindow ([] (juce::Component& window) {
            if (auto* peer = window.getPeer(); peer != nullptr && window.isVisible())
            {
                peer->setVisible (false);
                windowsOffScreen.emplace_back (&window);
            }
        });
        return;
    }
    // Back as they were: a box that has been hidden or closed meanwhile stays off the screen.
    for (auto& window : windowsOffScreen)
        if (window != nullptr && window->isVisible())
            if (auto* peer = window->getPeer())
                peer->setVisible (true);
    windowsOffScreen.clear();
    restack();
}
} // namespace Linkora

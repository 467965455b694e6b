#include "ModalStacking.h"
#include "ModalBox.h"
#include "platform/WindowStacking.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
namespace
{
bool restackAsked = false;

void addWindowOf (std::vector<void*>& order, const juce::Component& component)
{
    if (auto* peer = component.getPeer())
        order.push_back (peer->getNativeHandle());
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
    // The modal manager counts from the component that went modal last.
    auto& modals = *juce::ModalComponentManager::getInstance();
    std::vector<void*> topFirst;
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
    {
        const auto* component = modals.getModalComponent (i);
        if (component == nullptr)
            break;
        // A box's shadow lies over the edge of the box it belongs to, never over the box above.
        if (const auto* box = dynamic_cast<const Modal*> (component))
            for (const auto* companion : box->getCompanionWindows())
                if (companion != nullptr)
                    addWindowOf (topFirst, *companion);
        addWindowOf (topFirst, *component);
    }
    Platform::stackWindows (topFirst);
}
} // namespace Linkora

#pragma once

// A component painted into an image of its own: the image is made through ImagePixels, so
// that one whose pixels could not be had (under an address-space limit) is never painted
// into, where the toolkit's own snapshot would write through a null pointer.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora::ComponentSnapshot
{
/** The whole component, painted as Component::createComponentSnapshot paints it into a
    cleared ARGB image of its size times `scale`; an invalid image, with a log line naming
    `what`, when its pixels could not be had. Message thread. */
juce::Image take (juce::Component& component, float scale, const char* what);
} // namespace Linkora::ComponentSnapshot

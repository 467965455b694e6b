// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "FixedSizeHints.h"

namespace Linkora::Platform
{
namespace
{
// The toolkit's own setter, saved by keepFixedSizeHints. It is null until then, so it also tells
// whether the replacement is in place.
juce::X11Symbols::XSetWMNormalHints toolkitSetHints = nullptr;

bool isOfOneSize (::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            peer != nullptr && (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() == window)
            return (peer->getStyleFlags() & juce::ComponentPeer::windowIsResizable) == 0;
    // A window without a peer counts as resizable, so its hints go through unchanged.
    return false;
}

void setHintsKeepingOneSize (::Display* display, ::Window window, ::XSizeHints* hints)
{
    // Only a write that gives a size but neither bound is completed: 400 by 300 goes out with
    // minimum and maximum both 400 by 300. A width or height of zero or less is not made a bound.
    if (hints != nullptr && (hints->flags & (USSize | PSize)) != 0 && (hints->flags & (PMinSize | PMaxSize)) == 0
        && hints->width > 0 && hints->height > 0 && isOfOneSize (window))
    {
        auto kept = *hints;
        kept.min_width = kept.max_width = hints->width;
        kept.min_height = kept.max_height = hints->height;
        kept.flags |= PMinSize | PMaxSize;
        toolkitSetHints (display, window, &kept);
        return;
    }
    toolkitSetHints (display, window, hints);
}
} // namespace

void keepFixedSizeHints()
{
    auto* symbols = juce::X11Symbols::getInstance();
    if (toolkitSetHints != nullptr || symbols->xSetWMNormalHints == &setHintsKeepingOneSize)
        return;
    // The pointer must be saved before the swap, since the replacement calls through it.
    toolkitSetHints = symbols->xSetWMNormalHints;
    symbols->xSetWMNormalHints = &setHintsKeepingOneSize;
}
} // namespace Linkora::Platform

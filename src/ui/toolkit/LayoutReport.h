#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

namespace Linkora
{
/**
    What the program shows, as a test walk reads it: every showing window and, in painting
    order, each of its showing components with its kind, name, text, bounds on the screen,
    whether it takes clicks ("enabled", and "blocked" under a modal box), whether its text is
    cut (glyphs outside what is visible of it, or a label shortened to an ellipsis), where the
    text it paints itself lies on the screen ("ink": the area of each colour of text), and the
    screen boxes of its lines of text ("lines": around their glyphs' outlines, as far as
    visible), each with how many of its pixels the components painted after it cover and its
    characters. A JSON document. Message thread only.
*/
juce::String describeShownLayout();

/** A component's kind as the report names it: its class, without the program's namespace. */
juce::String componentKind (const juce::Component& component);
} // namespace Linkora

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Linkora
{
class VornTheme;

/** Draws the editor widgets of a theme from (x, y) down; returns the y under the last row. */
int drawEditorGallery (juce::Graphics& g, const VornTheme* theme, int x, int y);
} // namespace Linkora

#pragma once

#include "ui/toolkit/BodyComponent.h"

#include <memory>

namespace Linkora
{
class Device;
class VornTheme;

/** The settings body for a device kind, drawn in the window's theme; `device` may be null.
    The only place that knows which body a kind gets. Message thread. */
std::unique_ptr<BodyComponent> createBodyFor (const juce::String& kindName, const VornTheme* theme, Device* device);
} // namespace Linkora

#pragma once

#include "ui/toolkit/BodyComponent.h"

#include <memory>

namespace Linkora
{
class Device;
class VornTheme;

/** The settings body for a device kind, drawn in the window's theme; `device` may be null.
    The device's own body as the device-family table makes it; without a device, or for a kind
    whose body is of another sort (the charger's), the theme's plain background. Message thread. */
std::unique_ptr<BodyComponent> createBodyFor (const juce::String& kindName, const VornTheme* theme, Device* device);

/** The body the device-family table makes for a device's kind, in `theme` (null: the theme of
    the kind's look, none for a kind the table does not know); null for a kind whose body is of
    another sort (the charger's). Message thread. */
std::unique_ptr<BodyComponent> createDeviceBody (Device& device, const VornTheme* theme = nullptr);
} // namespace Linkora

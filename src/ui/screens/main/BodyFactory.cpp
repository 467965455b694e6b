#include "BodyFactory.h"

#include "devices/Device.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/toolkit/ThemeRegistry.h"

namespace Linkora
{
namespace
{
/** A body with nothing of its own yet: the theme's background shows through. */
class PlainBody : public BodyComponent
{
public:
    void enter() override {}
    void refresh() override {}
    void save() override {}
    void exit() override {}
};
} // namespace

std::unique_ptr<BodyComponent> createDeviceBody (Device& device, const VornTheme* theme)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::String kind (device.getClassName());
    // Unlike the window's theme, which serves an unknown kind the shoe-sensor unit's look,
    // a body made without a theme gets none for a kind the table does not know.
    if (theme == nullptr)
        if (const auto* known = DeviceFamilies::findKind (kind))
            theme = findTheme (known->themeName);
    return DeviceFamilies::makeBody (DeviceFamilies::ofKind (kind), theme, &device);
}

std::unique_ptr<BodyComponent> createBodyFor (const juce::String& kindName, const VornTheme* theme, Device* device)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (device != nullptr)
        if (auto tabbed = createDeviceBody (*device, theme))
        {
            tabbed->setName (kindName);
            return tabbed;
        }
    auto body = std::make_unique<PlainBody>();
    body->setName (kindName);
    body->setTheme (theme);
    body->setInterceptsMouseClicks (false, true);
    return body;
}
} // namespace Linkora

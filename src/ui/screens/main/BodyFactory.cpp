#include "BodyFactory.h"
#include "ui/screens/tabs/DeviceBodies.h"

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

std::unique_ptr<BodyComponent> createBodyFor (const juce::String& kindName, const VornTheme* theme, Device* device)
{
    // A device's own tabbed body; without a device, or for a kind whose body is of another
    // sort (the charger's), the theme's background.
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

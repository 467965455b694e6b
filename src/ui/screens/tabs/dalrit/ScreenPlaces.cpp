/*
 * Gathers the name and desktop bounds of the controls on screen into a single debug line, skipping
 * null ones.
 */
#include "ScreenPlaces.h"

#include "core/Log.h"

namespace Linkora
{
static constexpr const char* kLogSource = "CalibrationScreens";

void ScreenPlaces::log (const char* screen, std::initializer_list<Place> places)
{
    juce::StringArray parts;
    for (const auto& [name, component] : places)
        if (component != nullptr && component->isShowing())
        {
            // Desktop coordinates, not the parent's: an "apply" button 80 by 24 at 400, 300 on the
            // desktop adds "apply 400 300 80 24".
            const auto bounds = component->getScreenBounds();
            parts.add (juce::String (name) + " " + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                       + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight()));
        }
    if (parts.isEmpty())
        return;   // not on the screen
    LK_LOG (LogDebug, "%s places: %s\n", screen, parts.joinIntoString ("; ").toRawUTF8());
}
} // namespace Linkora

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace Linkora
{
/**
    Writes where a screen's controls stand on the desktop as a debug line, when the screen
    comes into view: a report of what the user saw and clicked can then be read against the
    pictures, and a scripted walk through the running program finds its targets. Message
    thread.
*/
class ScreenPlaces
{
public:
    using Place = std::pair<const char*, const juce::Component*>;

    /** "<screen> places: name x y w h; ..." for the visible controls (hidden ones are left out). */
    static void log (const char* screen, std::initializer_list<Place> places);
};
} // namespace Linkora

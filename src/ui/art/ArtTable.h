#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>
#include <vector>

namespace Linkora::Art
{
/** Which family's look an image belongs to; "shared" images serve every theme. */
enum class Family
{
    shared,
    original,   // the orange look of the watch, the shoe-sensor unit and the no-device screen
    wristband,  // the blue look of the wristbands ("tv_" images)
    charger     // the sensor-puck charger's own header
};

/** How an image is drawn. Every image is drawn whole from its row; slices of a set are cut
    from one drawing of the whole set so that they join without a seam. */
enum class Drawing
{
    sliceLeft, sliceCentre, sliceRight,   // horizontal three-slice set (buttons, fields, bars)
    sliceTop, sliceMiddle, sliceBottom,   // vertical three-slice set (scroll-bar handle, tooltip)
    track,                                // a tileable scroll-bar track
    grip,                                 // the scroll-bar handle's grip lines
    arrowButton,                          // a small square with an arrow (scroll and spin buttons)
    arrow,                                // a bare arrow
    radio, checkBox, tick,
    roundButton,                          // a filled rounded button face without caption
    circleArrow,                          // the log-in button's round arrow
    info,                                 // the round "i"
    sideIcon,                             // side-menu icon (see Row::glyph)
    highlight,                            // the selected side-navigation row
    battery,                              // charge level 1..5 (Row::glyph)
    body, header, headerShadow,
    tooltipArrow,
    logo,                                 // the activity-points mark
    deviceName,                           // the device's name as a word mark
    appIcon,
    custom                                // drawn by the row's own `paint` function (a screen group's art)
};

/** The side-menu icon and arrow motifs. */
enum class Glyph { none, up, down, left, right, profile, customize, timeDate, laps, calibrate, dailyGoal };

/** Colours of one drawing: face from top to bottom, outline, and the mark drawn on it. */
struct Paint
{
    juce::Colour top, bottom, outline, mark;
};

/** One embedded image: its resource name, the family it belongs to, its size and how it is drawn. */
struct Row
{
    std::string name;        // resource name, "dialog_button_left_up_png"
    Family family = Family::shared;
    int width = 0, height = 0;
    Drawing drawing = Drawing::body;
    Paint paint;
    Glyph glyph = Glyph::none;
    int level = 0;           // battery level, or the corner radius of a slice set
    int setWidth = 0;        // slices: the width of the left, centre and right parts together
    int sliceStart = 0;      // slices: where this part starts within the set (x, or y when vertical)
    int rightEnd = 0;        // slices: the width of the set's right part
    std::string text;        // device names: the word drawn
    /** Drawing::custom: draws the row into (0, 0, width, height); draw() has already scaled. */
    std::function<void (juce::Graphics&, const Row&)> paintCustom;
};

/** Every image the program embeds, in a stable order. */
const std::vector<Row>& table();

/** The row of that resource name, or null. */
const Row* find (const std::string& name);

/** Draws a row into a new ARGB image of the row's size times `scale` (1, or 2 for the set that
    displays of twice the density show). No display is needed. */
juce::Image draw (const Row& row, int scale = 1);

/** The resource name of a row's image drawn at twice the size: "x_png" -> "x_2x_png". */
std::string hiResName (const std::string& name);

/** The name of a family as the contact sheet prints it. */
const char* familyName (Family family);
} // namespace Linkora::Art

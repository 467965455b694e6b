/*
 * Describes pictures of the user interface as rows of data (name, family, size, four colours and a
 * kind of drawing) and paints them on request at a whole-number scale. buildTable() fills the
 * list, the groups' own add functions append theirs, and table() builds it on first use and keeps
 * it. find() looks a row up by its name and draw() turns it into an image. Slices are cut from a
 * set that drawSet() paints whole, so neighbouring parts match at their seams; the other kinds are
 * painted directly by drawRow(). Painted images are not kept here, so each draw() paints anew.
 */
#include "ArtTable.h"
#include "ScreenGroupArt.h"

#include <map>

namespace Linkora::Art
{
namespace
{
// The palette: the greys the themes give their texts, the orange of the original look and the
// blue of the wristbands.
const juce::Colour white (255, 255, 255), paper (251, 251, 250), grey238 (238, 238, 236), grey233 (233, 233, 233),
    grey218 (218, 221, 223), grey197 (197, 197, 197), grey178 (178, 178, 178), grey169 (169, 169, 169),
    grey153 (153, 153, 153), grey119 (119, 119, 119), grey102 (102, 102, 102), grey89 (89, 89, 89),
    grey73 (73, 72, 72), grey46 (46, 46, 46), grey26 (26, 26, 26), orange (244, 41, 0), blue (0, 118, 220),
    green (0, 150, 57), amber (247, 148, 29);

/** The four faces of a light push button: up, over, down and disabled. */
struct StateLook
{
    // Goes into the picture's name as it stands, such as the "up" of dialog_button_left_up_png.
    // Only the pointer is held, so it must point to text that outlives the list, as the literals
    // passed here do.
    const char* state;
    Paint paint;
};

// The faces of a light button, in a fixed order: the spin buttons pick up and down by the indexes
// 0 and 2, so a face put in between would change theirs. The caller names the down and disabled
// faces because the sets differ ("click" or "down"). A null disabledName gives three faces instead
// of four, and no disabled pictures are made for that set.
std::vector<StateLook> lightButtonStates (const char* downName, const char* disabledName, juce::Colour outline)
{
    // The down face is shaded the other way round from the up face, darker at the top, which makes
    // it look pressed in.
    std::vector<StateLook> states {
        { "up", { white, grey238, outline, grey119 } },
        { "over", { white, juce::Colour (246, 246, 244), outline.darker (0.25f), grey89 } },
        { downName, { grey218, grey238, outline.darker (0.25f), grey89 } },
    };
    if (disabledName != nullptr)
        states.push_back ({ disabledName, { juce::Colour (247, 247, 247), juce::Colour (247, 247, 247), grey233, grey197 } });
    return states;
}

/** The faces of the box and small buttons, whose captions are the light grey (153) the buttons
    fix: dark enough in every enabled state for that grey to read at 4.5:1 or better (the
    lightest, the up face's top, at 4.8:1), pressed darker still. The disabled face stays light
    and flat, so its paler caption reads as off and no enabled button is mistaken for it. */
std::vector<StateLook> darkButtonStates (const char* downName, const char* disabledName)
{
    const juce::Colour grey36 (36, 36, 36), grey20 (20, 20, 20);
    // As with the light buttons, the pressed face turns the shading round: 20 at the top and 36 at
    // the bottom, against 46 and 26 for the up face.
    std::vector<StateLook> states {
        { "up", { grey46, grey26, grey26, grey153 } },
        { "over", { grey46, grey36, grey89, grey153 } },
        { downName, { grey20, grey36, grey26, grey153 } },
    };
    if (disabledName != nullptr)
        states.push_back ({ disabledName, { juce::Colour (247, 247, 247), juce::Colour (247, 247, 247), grey233, grey197 } });
    return states;
}

/** Adds one three-slice set: prefix + slice + suffix + "_png" for each of the three slices. */
void addSlices (std::vector<Row>& rows, Family family, const std::string& prefix, const char* const (&sliceNames)[3],
                const std::string& suffix, int height, int ends, int centre, int rightEnd, int radius, const Paint& paint,
                Glyph rightGlyph = Glyph::none)
{
    // The ends must be at least as wide as the radius, or part of a corner would fall into the
    // centre slice and show wherever that slice is repeated. The dialog button has ends of 8 for a
    // radius of 5.
    const int widths[3] = { ends, centre, rightEnd };
    const Drawing drawings[3] = { Drawing::sliceLeft, Drawing::sliceCentre, Drawing::sliceRight };
    // Where the next slice begins in the whole set. Ends of 8 around a centre of 4 give the starts
    // 0, 8 and 12 in a set 20 wide.
    int start = 0;
    for (int i = 0; i < 3; ++i)
    {
        Row row;
        row.name = prefix + sliceNames[i] + suffix + "_png";
        row.family = family;
        row.width = widths[i];
        row.height = height;
        row.drawing = drawings[i];
        row.paint = paint;
        // The left and centre rows carry the glyph as well: each slice paints the whole set for
        // itself, and the three paintings must be the same picture.
        row.glyph = rightGlyph;
        // In a slice row the level is the corner radius, read by drawSet(); in other drawings it
        // is a state or a count.
        row.level = radius;
        row.setWidth = ends + centre + rightEnd;
        row.sliceStart = start;
        row.rightEnd = rightEnd;
        rows.push_back (row);
        start += widths[i];
    }
}

/** Adds a vertical three-slice set: top, middle and bottom parts of one drawing. */
void addVerticalSlices (std::vector<Row>& rows, Family family, const char* const (&names)[3], int width, int ends,
                        int middle, int radius, const Paint& paint)
{
    // Both ends share one height, so the scroll bar's handle is 6 + 4 + 6 = 16 high, with its
    // parts starting at 0, 6 and 10.
    const int heights[3] = { ends, middle, ends };
    const Drawing drawings[3] = { Drawing::sliceTop, Drawing::sliceMiddle, Drawing::sliceBottom };
    int start = 0;
    for (int i = 0; i < 3; ++i)
    {
        Row row;
        row.name = names[i];
        row.family = family;
        row.width = width;
        row.height = heights[i];
        row.drawing = drawings[i];
        row.paint = paint;
        row.level = radius;
        // Despite its name this is the set's length along the cut, here its height; drawSet()
        // swaps the two sides for vertical sets.
        row.setWidth = 2 * ends + middle;
        row.sliceStart = start;
        rows.push_back (row);
        start += heights[i];
    }
}

// Makes the row of a picture painted by itself. What the level means depends on the drawing: on or
// off for radio buttons and check boxes, the number of filled cells for a battery, and for a body
// whether the bands are drawn. The slice fields keep their defaults, so a slice drawing must not
// be made this way.
Row single (const std::string& name, Family family, int width, int height, Drawing drawing, const Paint& paint,
            Glyph glyph = Glyph::none, int level = 0)
{
    Row row;
    row.name = name;
    row.family = family;
    row.width = width;
    row.height = height;
    row.drawing = drawing;
    row.paint = paint;
    row.glyph = glyph;
    row.level = level;
    return row;
}

// Colours for a picture with no face of its own: the face is transparent, while outline and mark
// share the one colour.
Paint mark (juce::Colour colour) { return { juce::Colours::transparentBlack, juce::Colours::transparentBlack, colour, colour }; }

// Builds the complete list in one go. The names are the keys of find(), which keeps the later of
// two rows with the same name, so every set needs a prefix or state suffix that no other set uses,
// those of the group functions included.
std::vector<Row> buildTable()
{
    std::vector<Row> rows;
    const char* const lcr[3] = { "left", "center", "right" };
    const char* const lbr[3] = { "left", "body", "right" };

    // Push buttons drawn by the toolkit's button classes (caption drawn by the button).
    for (const auto& s : darkButtonStates ("click", "inactive"))
        addSlices (rows, Family::shared, "dialog_button_", lcr, std::string ("_") + s.state, 30, 8, 4, 8, 5, s.paint);
    for (const auto& s : darkButtonStates ("click", "inactive"))
        addSlices (rows, Family::shared, "sm_button_", lcr, std::string ("_") + s.state, 22, 6, 4, 6, 4, s.paint);
    // These buttons are light, and their pressed face is called "down" where the two sets above
    // say "click".
    for (const auto& s : lightButtonStates ("down", "inactive", grey197))
        addSlices (rows, Family::shared, "status_button_", lcr, std::string ("_") + s.state, 20, 6, 4, 6, 3, s.paint);

    // Footer buttons of the themes.
    for (const auto& s : lightButtonStates ("click", nullptr, grey197))
    {
        // With the slice names of lbr the middle part is called "body", as in
        // footer_button_body_up_png.
        const std::string state = std::string ("_") + s.state;
        addSlices (rows, Family::original, "footer_button_", lbr, state, 28, 10, 4, 10, 6, s.paint);
        // The wristband footer gets no pictures for the over state, so find() returns null for
        // such a name.
        if (state != "_over")
        {
            Paint blueish = s.paint;
            // Only the up and click faces come this far. Up is shaded from white to 218; click
            // already starts at 218 and needs the darker 178 below to keep a visible shade.
            blueish.bottom = state == "_up" ? grey218 : grey178;
            blueish.outline = grey178;
            addSlices (rows, Family::wristband, "tv_footer_button_", lbr, state, 28, 10, 4, 10, 6, blueish);
        }
    }

    // Entry fields and the combo box.
    const Paint field { white, white, grey197, grey119 };
    // Differs from the original field only by a darker outline and mark.
    const Paint tvField { white, white, grey178, grey102 };
    // With an empty suffix the name ends right after the slice: field_left_png.
    addSlices (rows, Family::original, "field_", lcr, "", 26, 6, 4, 6, 3, field);
    addSlices (rows, Family::wristband, "tv_field_", lcr, "", 26, 6, 4, 6, 3, tvField);
    // Tall enough for the goal tab's large digits.
    // Its digits are the light grey (169) of the points they count: the face is dark, so they
    // read at 3:1 and more (they are large and bold) where a white face gave 2.4:1.
    addSlices (rows, Family::wristband, "tv_goal_field_", lcr, "", 64, 6, 4, 6, 3, { grey46, grey26, grey26, grey169 });
    addSlices (rows, Family::wristband, "tv_time_", lcr, "", 30, 6, 4, 6, 3, tvField);
    // The right end is 30 wide, against 8 on the left, to hold the divider and arrow that
    // drawSet() adds when the glyph is down. The set is 8 + 4 + 30 = 42 wide, and its right slice
    // starts at 12.
    addSlices (rows, Family::shared, "dropdown_", lcr, "", 34, 8, 4, 30, 4, { white, juce::Colour (246, 246, 244), grey197, grey119 },
               Glyph::down);

    // The status bar's progress track, filled (green) and empty (grey).
    addSlices (rows, Family::shared, "status_bar_", lcr, "_green", 14, 9, 4, 9, 7, { juce::Colour (40, 180, 90), green, green.darker (0.2f), white });
    // The radius of 7 is half the height of 14, so the ends are half circles; being 9 wide, they
    // hold the whole curve and leave the centre straight. The green and grey tracks share all
    // measures, so one can lie over the other exactly.
    addSlices (rows, Family::shared, "status_bar_", lcr, "_grey", 14, 9, 4, 9, 7, { grey233, grey218, grey197, white });

    // Scroll bar: track, handle, grip and the two arrow buttons.
    rows.push_back (single ("scrollbar_track_png", Family::shared, 12, 16, Drawing::track, { grey238, grey238, grey233, grey233 }));
    const char* const handle[3] = { "scrollbar_handle_top_png", "scrollbar_handle_body_expandable_png", "scrollbar_handle_bottom_png" };
    // The radius of 4 stays inside the ends of 6, so the middle part has straight sides and can be
    // repeated for a handle of greater length.
    addVerticalSlices (rows, Family::shared, handle, 12, 6, 4, 4, { grey197, grey178, grey178, grey153 });
    rows.push_back (single ("scrollbar_handle_grip_png", Family::shared, 8, 7, Drawing::grip, mark (white)));
    const std::pair<const char*, Glyph> scrollArrows[] = { { "scrollbar_uparrow_", Glyph::up }, { "scrollbar_downarrow_", Glyph::down } };
    // Three faces for each of the two arrows. In a name such as scrollbar_uparrow_up_png the first
    // "up" is the arrow's direction and the second the button's state.
    for (const auto& [prefix, glyph] : scrollArrows)
        for (const auto& s : lightButtonStates ("click", nullptr, grey197))
            rows.push_back (single (std::string (prefix) + s.state + "_png", Family::shared, 12, 12, Drawing::arrowButton, s.paint, glyph));

    // Small arrow buttons: the watch's list scroller and the spin fields.
    const std::pair<const char*, Glyph> scrollers[] = { { "scroll_inc_", Glyph::up }, { "scroll_dec_", Glyph::down } };
    // Made like the scroll bar's arrows, but 24 x 16. The arrow takes its size from the height of
    // the button, so the wider shape doesn't stretch it.
    for (const auto& [prefix, glyph] : scrollers)
        for (const auto& s : lightButtonStates ("click", nullptr, grey197))
            rows.push_back (single (std::string (prefix) + s.state + "_png", Family::original, 24, 16, Drawing::arrowButton, s.paint, glyph));
    // Only the faces 0 (up) and 2 (down) of this list are used below, for both families; no over
    // pictures are made for spin buttons.
    const auto spinStates = lightButtonStates ("down", nullptr, grey197);
    for (const auto& [prefix, glyph] : { std::pair<const char*, Glyph> { "spin_inc_", Glyph::up }, { "spin_dec_", Glyph::down } })
        for (int i : { 0, 2 })
            rows.push_back (single (std::string (prefix) + spinStates[(size_t) i].state + "_png", Family::original, 16, 12,
                                    Drawing::arrowButton, spinStates[(size_t) i].paint, glyph));
    for (const auto& [prefix, glyph] : { std::pair<const char*, Glyph> { "tv_time_spinup_", Glyph::up }, { "tv_time_spindown_", Glyph::down } })
        for (int i : { 0, 2 })
        {
            // A copy, so that the wristband colours don't reach the shared faces: the outline is
            // one grey for both states, and the arrow turns blue only while pressed (i == 2).
            Paint p = spinStates[(size_t) i].paint;
            p.outline = grey178;
            p.mark = i == 2 ? blue : grey102;
            rows.push_back (single (std::string (prefix) + spinStates[(size_t) i].state + "_png", Family::wristband, 20, 14,
                                    Drawing::arrowButton, p, glyph));
        }

    // Radio buttons and check boxes in their four states: off, off pressed, on, on pressed.
    const std::pair<const char*, juce::Colour> toggleFamilies[] = { { "", orange }, { "tv_", blue } };
    for (const auto& [prefix, accent] : toggleFamilies)
    {
        // The empty prefix stands for the original family: its first character is the terminating
        // zero.
        const Family family = *prefix == 0 ? Family::original : Family::wristband;
        // The accent is the mark in the off rows too. It doesn't show there, because drawRow()
        // paints the dot or tick only when the level isn't 0; the same two paints can so serve all
        // four states.
        const Paint off { white, white, grey153, accent };
        const Paint pressed { grey233, grey233, grey119, accent };
        rows.push_back (single (std::string (prefix) + "radio_off_png", family, 18, 18, Drawing::radio, off, Glyph::none, 0));
        rows.push_back (single (std::string (prefix) + "radio_off_click_png", family, 18, 18, Drawing::radio, pressed, Glyph::none, 0));
        rows.push_back (single (std::string (prefix) + "radio_on_png", family, 18, 18, Drawing::radio, off, Glyph::none, 1));
        rows.push_back (single (std::string (prefix) + "radio_on_click_png", family, 18, 18, Drawing::radio, pressed, Glyph::none, 1));
        rows.push_back (single (std::string (prefix) + "check_box_unchecked_png", family, 18, 18, Drawing::checkBox, off, Glyph::none, 0));
        rows.push_back (single (std::string (prefix) + "check_box_unchecked_click_png", family, 18, 18, Drawing::checkBox, pressed, Glyph::none, 0));
        rows.push_back (single (std::string (prefix) + "check_box_checked_png", family, 18, 18, Drawing::checkBox, off, Glyph::none, 1));
        rows.push_back (single (std::string (prefix) + "check_box_checked_click_png", family, 18, 18, Drawing::checkBox, pressed, Glyph::none, 1));
    }
    rows.push_back (single ("check_white_png", Family::shared, 12, 10, Drawing::tick, mark (white)));
    rows.push_back (single ("check_gray_png", Family::shared, 12, 10, Drawing::tick, mark (grey119)));

    // Single-image buttons. The first-use screen's BACK and NEXT stand 105 pixels apart on
    // a 560-pixel picture: the black button leaves a gap between them and room at the edge.
    rows.push_back (single ("blackbutton_up_png", Family::shared, 100, 30, Drawing::roundButton, { grey73, grey46, grey26, white }));
    rows.push_back (single ("blackbutton_over_png", Family::shared, 100, 30, Drawing::roundButton, { grey89, grey73, grey26, white }));
    // Pressed, the button is darker at the top (26) than at the bottom (46), the reverse of its
    // other two faces.
    rows.push_back (single ("blackbutton_click_png", Family::shared, 100, 30, Drawing::roundButton, { grey26, grey46, grey26, white }));
    rows.push_back (single ("circle_arrow_lg_up_png", Family::shared, 32, 32, Drawing::circleArrow, { white, white, grey153, grey153 }));
    rows.push_back (single ("circle_arrow_lg_over_png", Family::shared, 32, 32, Drawing::circleArrow, { white, white, orange, orange }));
    // The pressed disc is filled with the accent, so the chevron must change to white to stay
    // visible. drawDisc() fills with the top colour alone; the bottom colour has no effect on
    // these rows.
    rows.push_back (single ("circle_arrow_lg_click_png", Family::shared, 32, 32, Drawing::circleArrow, { orange, orange, orange, white }));
    rows.push_back (single ("tv_info_png", Family::wristband, 18, 18, Drawing::info, { white, white, grey153, grey119 }));
    rows.push_back (single ("tv_info_over_png", Family::wristband, 18, 18, Drawing::info, { blue, blue, blue, white }));
    rows.push_back (single ("left_arrow_gray_png", Family::shared, 7, 11, Drawing::arrow, mark (grey119), Glyph::left));
    rows.push_back (single ("tv_black_left_arrow_png", Family::wristband, 7, 11, Drawing::arrow, mark (grey26), Glyph::left));
    rows.push_back (single ("drawer_arrow_up_png", Family::shared, 11, 7, Drawing::arrow, mark (grey119), Glyph::up));
    rows.push_back (single ("drawer_arrow_down_png", Family::shared, 11, 7, Drawing::arrow, mark (grey119), Glyph::down));
    rows.push_back (single ("drawer_arrow_down_inactive_png", Family::shared, 11, 7, Drawing::arrow, mark (grey197), Glyph::down));

    // Side navigation: selected (coloured) and unselected (grey) icons, and the row highlight.
    const std::pair<const char*, Glyph> originalIcons[] = { { "profile", Glyph::profile }, { "customize", Glyph::customize },
                                                            { "timedate", Glyph::timeDate }, { "lapsinterval", Glyph::laps },
                                                            { "calibrate", Glyph::calibrate } };
    for (const auto& [icon, glyph] : originalIcons)
    {
        rows.push_back (single (std::string ("side_menu_icon_") + icon + "_png", Family::original, 28, 28, Drawing::sideIcon, mark (orange), glyph));
        // The original family marks an unselected icon by the prefix gray_, the wristband family
        // below by the suffix _off. Code that builds these names has to follow the family.
        rows.push_back (single (std::string ("gray_side_menu_icon_") + icon + "_png", Family::original, 28, 28, Drawing::sideIcon, mark (grey153), glyph));
    }
    const std::pair<const char*, Glyph> wristbandIcons[] = { { "profile", Glyph::profile }, { "customize", Glyph::customize },
                                                             { "timedate", Glyph::timeDate }, { "dailygoal", Glyph::dailyGoal } };
    for (const auto& [icon, glyph] : wristbandIcons)
    {
        rows.push_back (single (std::string ("tv_side_menu_icon_") + icon + "_png", Family::wristband, 28, 28, Drawing::sideIcon, mark (blue), glyph));
        rows.push_back (single (std::string ("tv_side_menu_icon_") + icon + "_off_png", Family::wristband, 28, 28, Drawing::sideIcon, mark (grey153), glyph));
    }
    // The mark becomes the orange bar at the left edge; the rest is a faint grey that leaves text
    // on it readable.
    rows.push_back (single ("side_nav_highlight_png", Family::original, 230, 52, Drawing::highlight, { grey238, grey233, orange, orange }));

    // Battery levels, shared by every theme that shows one.
    for (int level = 1; level <= 5; ++level)
    {
        // One cell is orange, two are amber, and three to five are green. The same number is
        // passed as the level, so colour and filled cells agree.
        const juce::Colour charge = level == 1 ? orange : level == 2 ? amber : green;
        rows.push_back (single ("battery" + std::to_string (level) + "_png", Family::shared, 30, 14, Drawing::battery,
                                { white, white, grey119, charge }, Glyph::none, level));
    }

    // Window bodies and headers. The main window is 721 wide and its body 382 high below the
    // 64-pixel header: each body picture fills all of it, so no seam of another tint shows
    // beside or below it.
    constexpr int bodyWidth = 721, bodyHeight = 382;
    rows.push_back (single ("window_body_png", Family::original, bodyWidth, bodyHeight, Drawing::body, { white, white, grey233, grey233 }));
    rows.push_back (single ("tv_window_body_png", Family::wristband, bodyWidth, bodyHeight, Drawing::body,
                            { white, juce::Colour (246, 248, 250), grey218, grey218 }));
    rows.push_back (single ("window_body_nontab_png", Family::charger, bodyWidth, bodyHeight, Drawing::body, { white, paper, grey233, grey233 }));
    // Level 1 switches on the two bands, which drawRow() paints in the mark colour; the bodies
    // above keep level 0 and stay plain.
    rows.push_back (single ("bands_body_png", Family::shared, bodyWidth, bodyHeight, Drawing::body, { white, paper, grey233, grey197 },
                            Glyph::none, 1));
    // In a header the outline colour is the strip along the bottom edge, which differs from family
    // to family. The top colour also decides the rim of the status well, so changing it can change
    // more than the shading.
    rows.push_back (single ("window_header_png", Family::original, 721, 64, Drawing::header, { grey73, grey46, orange, white }));
    rows.push_back (single ("tv_window_header_png", Family::wristband, 721, 64, Drawing::header, { white, grey218, blue, grey102 }));
    rows.push_back (single ("zyl_window_header_png", Family::charger, 721, 64, Drawing::header, { grey73, grey46, green, white }));
    rows.push_back (single ("no_device_window_header_png", Family::shared, 721, 64, Drawing::header, { grey73, grey46, grey119, white }));
    // Black is given at full strength here; drawRow() thins it out over the picture's 8 pixels.
    rows.push_back (single ("header_dropshadow_png", Family::original, 721, 8, Drawing::headerShadow, mark (juce::Colours::black)));

    // Tooltip bubble of the wristband theme.
    const char* const tooltip[3] = { "tv_tooltip_top_png", "tv_tooltip_center_png", "tv_tooltip_bottom_png" };
    // The bubble is 12 + 4 + 12 = 28 high when whole, and its radius of 8 stays inside the ends.
    // Face and outline match those of the arrow below, so that the two look like one shape.
    addVerticalSlices (rows, Family::wristband, tooltip, 240, 12, 4, 8, { white, white, grey178, white });
    rows.push_back (single ("tv_tooltip_arrow_png", Family::wristband, 20, 10, Drawing::tooltipArrow, { white, white, grey178, white }));

    rows.push_back (single ("kinex_logo_gray_png", Family::shared, 40, 14, Drawing::logo, mark (grey153)));

    // Device names as word marks, as the device models ask for them.
    // The bands' header is light, the others' dark: each word mark stands out from its own
    // header by well over 4.5:1.
    const struct { const char* key; const char* word; bool onDarkHeader; } devices[] = {
        { "torvane", "TORVANE", false }, { "sarkel", "SARKEL", false }, { "zyl", "ZYL", true },
        { "dalrit", "DALRIT", true },    { "kestrow", "KESTROW", true } };
    for (const auto& [key, word, onDarkHeader] : devices)
    {
        // The bands' header is the light one, hence the dark grey 89 for their words; on the dark
        // headers the light 238 is used.
        Row row = single (std::string ("device_name_") + key + "_png", Family::shared, 180, 36, Drawing::deviceName,
                          mark (onDarkHeader ? grey238 : grey89));
        // single() takes no text, so the word is set afterwards, before the row is copied into the
        // list.
        row.text = word;
        rows.push_back (row);
    }

    // The header's word mark while no device is attached: the same size, no word.
    rows.push_back (single ("device_name_empty_png", Family::shared, 180, 36, Drawing::deviceName, mark (grey89)));

    rows.push_back (single ("icon_32x32_png", Family::shared, 32, 32, Drawing::appIcon, { orange, orange.darker (0.15f), orange, white }));

    // The alert boxes' symbol.
    rows.push_back (single ("alert_symbol_png", Family::shared, 48, 48, Drawing::info, { amber, amber.darker (0.1f), amber.darker (0.2f), white }));

    // Each group of screens draws its own pictures in a file of its own.
    addWristbandTabArt (rows);
    // The group functions append to the same list and are subject to the same rule of unique
    // names. They run while the table is still being built, so they must work on the vector they
    // are given and not call table() or find().
    addWatchTabArt (rows);
    addCalibrationArt (rows);
    addImprintingArt (rows);
    addChargerArt (rows);
    return rows;
}

// ---------------------------------------------------------------------------------------------

/** Where the status well stands in a header: around the window's status panel (285, 18, 384 x 32). */
const juce::Rectangle<int> statusWell (279, 14, 396, 40);

/** A rounded face shaded from `top` to `bottom`; across (left to right) for faces that tile
    vertically, so that the tiled part stays one colour along its length. */
void fillFace (juce::Graphics& g, juce::Rectangle<float> area, float radius, const Paint& p, bool shadeAcross = false)
{
    // The gradient starts and ends at the area's own edges, so an inset face, such as a check box,
    // still gets the full range of shades.
    g.setGradientFill (shadeAcross ? juce::ColourGradient::horizontal (p.top, area.getX(), p.bottom, area.getRight())
                                   : juce::ColourGradient::vertical (p.top, area.getY(), p.bottom, area.getBottom()));
    g.fillRoundedRectangle (area, radius);
    g.setColour (p.outline);
    // A line one pixel wide is centred on its path. Half a pixel inwards it covers the edge pixels
    // fully; on the edge itself half of it would fall outside.
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
}

// A triangle that fills the box and points the way the glyph says. Whatever isn't up, down or left
// points to the right, Glyph::none included.
juce::Path triangle (juce::Rectangle<float> box, Glyph glyph)
{
    juce::Path t;
    const float l = box.getX(), r = box.getRight(), tp = box.getY(), b = box.getBottom();
    switch (glyph)
    {
        case Glyph::up:    t.addTriangle (l, b, r, b, box.getCentreX(), tp); break;
        case Glyph::down:  t.addTriangle (l, tp, r, tp, box.getCentreX(), b); break;
        case Glyph::left:  t.addTriangle (r, tp, r, b, l, box.getCentreY()); break;
        default:           t.addTriangle (l, tp, l, b, r, box.getCentreY()); break;
    }
    return t;
}

/** The whole area shaded from top to bottom, square-cornered (bodies, headers, highlights). */
void fillShaded (juce::Graphics& g, juce::Rectangle<float> area, const Paint& p)
{
    // The gradient runs from 0 to the area's height and not from its top edge, so the area must
    // begin at y = 0, as the whole-picture areas from drawRow() do.
    g.setGradientFill (juce::ColourGradient::vertical (p.top, 0.0f, p.bottom, area.getHeight()));
    g.fillRect (area);
}

/** A filled disc with an outline: radio buttons, the round arrow, the "i". */
void drawDisc (juce::Graphics& g, juce::Rectangle<float> area, const Paint& p, float outlineWidth)
{
    g.setColour (p.top);
    g.fillEllipse (area.reduced (1.0f));
    g.setColour (p.outline);
    // The inset is half the line's width plus half a pixel, which keeps the whole ring inside the
    // picture. For a width of 2 it is 1.5, and the ring covers 0.5 to 2.5 pixels from the edge;
    // the disc ends at 1, hidden beneath it.
    g.drawEllipse (area.reduced (0.5f + outlineWidth * 0.5f), outlineWidth);
}

// The tick starts a little below the middle of the left side, turns at the bottom and ends in the
// top right corner. The stroke reaches half its thickness beyond the box, so the caller must inset
// the box by at least that much to avoid clipping.
void drawTick (juce::Graphics& g, juce::Rectangle<float> box, float thickness)
{
    juce::Path tick;
    tick.startNewSubPath (box.getX(), box.getY() + box.getHeight() * 0.55f);
    tick.lineTo (box.getX() + box.getWidth() * 0.38f, box.getBottom());
    tick.lineTo (box.getRight(), box.getY());
    g.strokePath (tick, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** A whole slice set, drawn once at that scale, before it is cut. */
juce::Image drawSet (const Row& row, bool vertical, int scale)
{
    // setWidth is the length along the cut, so it is the width of a horizontal set and the height
    // of a vertical one.
    const int w = vertical ? row.width : row.setWidth;
    const int h = vertical ? row.setWidth : row.height;
    // Cleared to transparent, so the corners outside the rounded face stay see-through. The
    // software image type keeps the pixels in ordinary memory.
    juce::Image set (juce::Image::ARGB, w * scale, h * scale, true, juce::SoftwareImageType());
    juce::Graphics g (set);
    // From here on the coordinates are in unscaled pixels. At scale 2 a radius of 4 is drawn as a
    // true curve of 8 pixels and not as an enlarged small one.
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    fillFace (g, { 0.0f, 0.0f, (float) w, (float) h }, (float) row.level, row.paint, vertical);
    if (row.glyph == Glyph::down)
    {
        // The combo box: a divider and the drop arrow in the right end.
        const int rightWidth = row.rightEnd;
        // The divider stands inside the right end, so the end still meets the centre in the face colour.
        const float x = (float) (w - rightWidth + 2);
        g.setColour (row.paint.outline);
        g.fillRect (x, 6.0f, 1.0f, (float) h - 12.0f);
        g.setColour (row.paint.mark);
        // With the combo box's 42 x 34 set and right end of 30, the divider is at x = 42 - 30 + 2
        // = 14. The arrow's box then spans 23 to 33 across and 14 to 20 down, near the middle of
        // the space beside the divider.
        g.fillPath (triangle ({ x + (float) rightWidth * 0.5f - 6.0f, (float) h * 0.5f - 3.0f, 10.0f, 6.0f }, Glyph::down));
    }
    return set;
}

// Paints a side icon in one colour. The offsets are mostly fixed pixels chosen for a 28 x 28 box,
// so a box of another size would shift the parts against each other and not scale the icon.
void drawGlyph (juce::Graphics& g, Glyph glyph, juce::Rectangle<float> b, juce::Colour c)
{
    g.setColour (c);
    const float cx = b.getCentreX();
    switch (glyph)
    {
        case Glyph::profile:
            g.fillEllipse (cx - 5.0f, b.getY() + 3.0f, 10.0f, 10.0f);
            {
                juce::Path body;
                // The shoulders: only the two upper corners are rounded. They begin at 15, two
                // pixels below the head, which ends at 13.
                body.addRoundedRectangle (b.getX() + 5.0f, b.getY() + 15.0f, b.getWidth() - 10.0f, 10.0f, 5.0f, 5.0f, true, true, false, false);
                g.fillPath (body);
            }
            break;
        case Glyph::customize:
            for (int i = 0; i < 3; ++i)
            {
                const float y = b.getY() + 7.0f + 7.0f * (float) i;
                g.fillRect (b.getX() + 4.0f, y - 1.0f, b.getWidth() - 8.0f, 2.0f);
                // The remainder gives 0, 2 and 1 for the three lines, so the knobs start at 7, 19
                // and 13: each slider is set differently.
                g.fillEllipse (b.getX() + 7.0f + 6.0f * (float) ((i * 2) % 3), y - 3.5f, 7.0f, 7.0f);
            }
            break;
        case Glyph::timeDate:
            g.drawEllipse (b.reduced (4.0f), 2.5f);
            // The two hands overlap in a square of 2 x 2 pixels around the centre (14, 14), so
            // they meet without a gap.
            g.fillRect (cx - 1.0f, b.getY() + 8.0f, 2.0f, 7.0f);
            g.fillRect (cx - 1.0f, b.getCentreY() - 1.0f, 7.0f, 2.0f);
            break;
        case Glyph::laps:
        {
            g.fillRect (b.getX() + 6.0f, b.getY() + 4.0f, 2.0f, b.getHeight() - 8.0f);
            juce::Path flag;
            // The flag starts at 8, exactly where the pole, from 6 to 8, ends.
            flag.addTriangle (b.getX() + 8.0f, b.getY() + 4.0f, b.getRight() - 4.0f, b.getY() + 9.0f, b.getX() + 8.0f, b.getY() + 14.0f);
            g.fillPath (flag);
            break;
        }
        case Glyph::calibrate:
            g.drawRoundedRectangle (b.getX() + 3.0f, b.getY() + 9.0f, b.getWidth() - 6.0f, 10.0f, 2.0f, 2.0f);
            // The ruler's marks stand 3.5 pixels apart from 7 to 21, long ones (6) at the even
            // places and short ones (4) between.
            for (int i = 0; i < 5; ++i)
                g.fillRect (b.getX() + 7.0f + 3.5f * (float) i, b.getY() + 9.0f, 1.5f, i % 2 == 0 ? 6.0f : 4.0f);
            break;
        case Glyph::dailyGoal:
            g.drawEllipse (b.reduced (3.5f), 2.5f);
            g.drawEllipse (b.reduced (8.5f), 2.5f);
            g.fillEllipse (b.withSizeKeepingCentre (4.0f, 4.0f));
            break;
        default:
            g.fillPath (triangle (b, glyph));
            break;
    }
}

// Paints any row that isn't a slice, in unscaled pixels from (0, 0); draw() must have set the
// scale and supplied a cleared image, because many drawings leave part of the area untouched.
void drawRow (juce::Graphics& g, const Row& row)
{
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) row.width, (float) row.height);
    const Paint& p = row.paint;
    switch (row.drawing)
    {
        case Drawing::sliceLeft: case Drawing::sliceCentre: case Drawing::sliceRight:
        case Drawing::sliceTop: case Drawing::sliceMiddle: case Drawing::sliceBottom:
            jassertfalse;  // cut from their set by draw()
            break;
        case Drawing::track:
            g.setColour (p.top);
            // Of the 12 columns only 3 to 10 are painted, and the first of them is then covered by
            // a darker line as the track's edge; the rest stays transparent.
            g.fillRect (area.withTrimmedLeft (3.0f).withTrimmedRight (1.0f));
            g.setColour (p.outline.darker (0.05f));
            g.fillRect (3.0f, 0.0f, 1.0f, area.getHeight());
            break;
        case Drawing::grip:
            g.setColour (p.mark);
            // Lines at 0, 3 and 6 fill the grip's height of 7 exactly, with two clear pixels
            // between them.
            for (int i = 0; i < 3; ++i)
                g.fillRect (0.0f, 3.0f * (float) i, area.getWidth(), 1.0f);
            break;
        case Drawing::arrowButton:
            fillFace (g, area, 3.0f, p);
            g.setColour (p.mark);
            // Both sides follow from the height: 7.2 x 4.2 in a button 12 high and 9.6 x 5.6 in
            // one 16 high, whatever its width.
            g.fillPath (triangle (area.withSizeKeepingCentre (area.getHeight() * 0.6f, area.getHeight() * 0.35f), row.glyph));
            break;
        case Drawing::arrow:
            g.setColour (p.mark);
            g.fillPath (triangle (area.reduced (0.5f), row.glyph));
            break;
        case Drawing::radio:
            drawDisc (g, area, p, 1.0f);
            if (row.level != 0)
            {
                g.setColour (p.mark);
                // Leaves a dot 8 pixels across in the 18-pixel button.
                g.fillEllipse (area.reduced (5.0f));
            }
            break;
        case Drawing::checkBox:
            fillFace (g, area.reduced (1.0f), 3.0f, p);
            if (row.level != 0)
            {
                g.setColour (p.mark);
                // The tick's box is 9 x 8 pixels. The inset of 4.5 and 5 leaves room for the
                // rounded stroke ends inside the box's outline.
                drawTick (g, area.reduced (4.5f, 5.0f), 2.5f);
            }
            break;
        case Drawing::tick:
            g.setColour (p.mark);
            drawTick (g, area.reduced (1.5f), 2.0f);
            break;
        case Drawing::roundButton:
            // Only the face is painted; the mark colour of these rows isn't used here.
            fillFace (g, area, 4.0f, p);
            break;
        case Drawing::circleArrow:
        {
            drawDisc (g, area, p, 2.0f);
            juce::Path chevron;
            // The points are fixed for a 32-pixel disc, with the tip at mid-height (16), so a row
            // of another size would need other numbers.
            chevron.startNewSubPath (13.0f, 9.0f);
            chevron.lineTo (20.0f, 16.0f);
            chevron.lineTo (13.0f, 23.0f);
            g.setColour (p.mark);
            g.strokePath (chevron, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
            break;
        }
        case Drawing::info:
        {
            // Drawn for 18 pixels and scaled with the disc, so a larger mark keeps its shape.
            const float unit = area.getHeight() / 18.0f;
            // At 18 pixels the unit is 1; the 48-pixel alert symbol has a unit of about 2.67 and
            // an outline as thick. The lower limit keeps the ring at least one pixel wide in
            // smaller pictures.
            drawDisc (g, area, p, juce::jmax (1.0f, unit));
            g.setColour (p.mark);
            g.fillEllipse (area.getCentreX() - 1.25f * unit, 4.0f * unit, 2.5f * unit, 2.5f * unit);
            g.fillRect (area.getCentreX() - 1.0f * unit, 8.0f * unit, 2.0f * unit, 6.0f * unit);
            break;
        }
        case Drawing::sideIcon:
            drawGlyph (g, row.glyph, area, p.mark);
            break;
        case Drawing::highlight:
            fillShaded (g, area, p);
            g.setColour (p.mark);
            g.fillRect (0.0f, 0.0f, 4.0f, area.getHeight());
            break;
        case Drawing::battery:
        {
            // The shell is 4 pixels narrower than the picture to leave room for the contact at the
            // right: of 30 pixels it takes 0.5 to 26.5, and the contact 27 to 30.
            const auto shell = juce::Rectangle<float> (0.5f, 0.5f, area.getWidth() - 4.0f, area.getHeight() - 1.0f);
            g.setColour (p.top);
            g.fillRoundedRectangle (shell, 2.0f);
            g.setColour (p.outline);
            g.drawRoundedRectangle (shell, 2.0f, 1.0f);
            g.fillRect (area.getWidth() - 3.0f, area.getHeight() * 0.5f - 3.0f, 3.0f, 6.0f);
            g.setColour (p.mark);
            // Always a fifth of the inside, whatever the level, so a cell keeps its place as the
            // charge changes. For the 30-pixel picture it is (26 - 4) / 5 = 4.4, of which 3.4 is
            // filled and 1 separates it from the next.
            const float cell = (shell.getWidth() - 4.0f) / 5.0f;
            for (int i = 0; i < row.level; ++i)
                g.fillRect (2.5f + cell * (float) i, 2.5f, cell - 1.0f, area.getHeight() - 5.0f);
            break;
        }
        case Drawing::body:
            fillShaded (g, area, p);
            g.setColour (p.outline);
            // Only the left edge gets a line.
            g.fillRect (0.0f, 0.0f, 1.0f, area.getHeight());
            if (row.level != 0)
            {
                // The no-device screen: two bands waiting to be plugged in.
                g.setColour (p.mark);
                // Two bands 130 wide with a gap of 40 make 300 in all. They start 150 left and 20
                // right of the centre, so the pair stands in the middle of the body.
                for (int i = 0; i < 2; ++i)
                    g.drawRoundedRectangle (area.getCentreX() - 150.0f + 170.0f * (float) i, 90.0f, 130.0f, 150.0f, 60.0f, 10.0f);
            }
            break;
        case Drawing::header:
        {
            fillShaded (g, area, p);
            g.setColour (p.outline);
            g.fillRect (0.0f, area.getHeight() - 3.0f, area.getWidth(), 3.0f);
            // The status line's well: a light plate where the window's status panel stands, so
            // that its grey text reads at 4.5:1 and more on the dark headers as on the light one.
            const auto well = statusWell.toFloat();
            // Decided from the top colour alone: a header starting at grey 73 counts as dark and
            // gives the well a dark rim, the wristbands' white one a light rim.
            const bool darkHeader = p.top.getPerceivedBrightness() < 0.5f;
            g.setGradientFill (juce::ColourGradient::vertical (white, well.getY(), juce::Colour (246, 246, 244), well.getBottom()));
            g.fillRoundedRectangle (well, 6.0f);
            g.setColour (darkHeader ? grey26 : grey218);
            g.drawRoundedRectangle (well.reduced (0.5f), 6.0f, 1.0f);
            break;
        }
        case Drawing::headerShadow:
            // Both ends have the same colour and differ only in opacity, so the shadow fades
            // without a change of tint.
            g.setGradientFill (juce::ColourGradient::vertical (p.mark.withAlpha (0.22f), 0.0f, p.mark.withAlpha (0.0f), area.getHeight()));
            g.fillRect (area);
            break;
        case Drawing::tooltipArrow:
        {
            juce::Path t;
            // The base lies one pixel below the picture, so the fill reaches the lowest row in
            // full.
            t.addTriangle (0.0f, area.getHeight() + 1.0f, area.getCentreX(), 0.5f, area.getWidth(), area.getHeight() + 1.0f);
            g.setColour (p.top);
            g.fillPath (t);
            g.setColour (p.outline);
            // Only the two slanting sides are outlined. A line along the base would separate the
            // arrow from the bubble it joins.
            g.drawLine (0.0f, area.getHeight(), area.getCentreX(), 0.5f, 1.0f);
            g.drawLine (area.getCentreX(), 0.5f, area.getWidth(), area.getHeight(), 1.0f);
            break;
        }
        case Drawing::logo:
        {
            // Three rising chevrons: the activity-points mark.
            g.setColour (p.mark);
            for (int i = 0; i < 3; ++i)
            {
                juce::Path chevron;
                // The chevrons span 2 to 14, 14 to 26 and 26 to 38 of the 40 pixels: each begins
                // where the last one ended, and 2 pixels stay free at either side for the stroke.
                const float x = 2.0f + 12.0f * (float) i;
                chevron.startNewSubPath (x, area.getHeight() - 2.0f);
                chevron.lineTo (x + 6.0f, 2.0f);
                chevron.lineTo (x + 12.0f, area.getHeight() - 2.0f);
                g.strokePath (chevron, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
            }
            break;
        }
        case Drawing::deviceName:
            g.setColour (p.mark);
            g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), area.getHeight() * 0.75f, juce::Font::bold));
            // A word too wide for the picture is squeezed to as little as 80 percent of its width,
            // on one line.
            g.drawFittedText (row.text, area.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
            break;
        case Drawing::appIcon:
            fillFace (g, area.reduced (1.0f), 7.0f, p);
            g.setColour (p.mark);
            // Two rings of 12 pixels, from 6 to 18 and from 14 to 26: they overlap by 4 and the
            // pair is centred on the 32-pixel icon.
            g.drawEllipse (6.0f, 10.0f, 12.0f, 12.0f, 3.0f);
            g.drawEllipse (14.0f, 10.0f, 12.0f, 12.0f, 3.0f);
            break;
        case Drawing::custom:
            // Calling an empty std::function would throw, so a custom row without a painter leaves
            // its picture transparent.
            if (row.paintCustom)
                row.paintCustom (g, row);
            break;
    }
}
} // namespace

// Makes a row painted by the given function, which receives the row itself and can read its size
// there. The scale is already set when it runs, so it works in unscaled pixels. A row in the table
// keeps the function for the rest of the program, so it must not capture references to locals.
Row customRow (std::string name, Family family, int width, int height, std::function<void (juce::Graphics&, const Row&)> paint)
{
    Row row;
    row.name = std::move (name);
    row.family = family;
    row.width = width;
    row.height = height;
    row.drawing = Drawing::custom;
    row.paintCustom = std::move (paint);
    return row;
}

const std::vector<Row>& table()
{
    // Built on the first call and never changed after that, so references and pointers to its rows
    // stay valid. find() relies on this.
    static const std::vector<Row> rows = buildTable();
    return rows;
}

const Row* find (const std::string& name)
{
    // Made once, on the first search. It holds addresses of the table's own rows and no copies,
    // which is why the loop must go by reference.
    static const std::map<std::string, const Row*> index = [] {
        std::map<std::string, const Row*> m;
        for (const auto& row : table())
            m[row.name] = &row;
        return m;
    }();
    const auto it = index.find (name);
    // An unknown name is no error here: the caller gets null and has to check for it.
    return it == index.end() ? nullptr : it->second;
}

// Paints a row as a transparent image of its size times the scale, which must be at least 1. A 4 x
// 30 slice at scale 2 gives 8 x 60 pixels.
juce::Image draw (const Row& row, int scale)
{
    juce::Image image (juce::Image::ARGB, row.width * scale, row.height * scale, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    switch (row.drawing)
    {
        case Drawing::sliceLeft: case Drawing::sliceCentre: case Drawing::sliceRight:
            // The set is already painted at the scale, so no transform is set and the offset is
            // multiplied by hand. For the combo box's right slice at scale 2 the 84-pixel set is
            // drawn at -24, and the image keeps its columns 24 to 83.
            g.drawImageAt (drawSet (row, false, scale), -row.sliceStart * scale, 0);
            break;
        case Drawing::sliceTop: case Drawing::sliceMiddle: case Drawing::sliceBottom:
            // The same cut downwards: the tooltip's centre starts at 12, so at scale 1 its 4 rows
            // are 12 to 15 of the set.
            g.drawImageAt (drawSet (row, true, scale), 0, -row.sliceStart * scale);
            break;
        default:
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            drawRow (g, row);
            break;
    }
    return image;
}

// Puts _2x before the ending: battery1_png becomes battery1_2x_png. The last four characters are
// dropped without a look at them, so the name must end in _png.
std::string hiResName (const std::string& name)
{
    return name.substr (0, name.size() - 4) + "_2x_png";
}

// Returns a literal, so the pointer stays valid and nobody has to free it. Shared leaves the
// switch and takes the return at the end, which gives the function a result on every path.
const char* familyName (Family family)
{
    switch (family)
    {
        case Family::original:  return "original";
        case Family::wristband: return "wristband";
        case Family::charger:   return "charger";
        case Family::shared:    break;
    }
    return "shared";
}
} // namespace Linkora::Art

/*
 * Sets the program's colours for JUCE's widgets and paints its menus, combo boxes and scrollbars,
 * from theme images where they are present and from flat shapes where they are not. Text with tabs
 * takes one path: the stops are kept as properties on a component, are turned with the text into
 * columns, and are painted the same way in a closed box and in a popup row. A popup row finds its
 * stops through the menu's target component, so they have to be set on that component. An item's
 * text may hold a line feed: the popup list shows the part before it and the closed box the part
 * after it. Sizes are measured with the same fonts that the painting uses, so a change to a font
 * or a margin has to be made on both sides.
 */
#include "VornLookAndFeel.h"
#include "InputLog.h"

#include "VornFaces.h"
#include "VornFonts.h"
#include "VornSkinImages.h"
#include "core/ResourceRegistry.h"
#include "core/VornLocale.h"
#include "platform/SystemBell.h"

namespace Linkora
{
// These colours may be built while the program starts, in no set order against the statics of
// other source files, so a static object elsewhere should not construct a VornLookAndFeel or copy
// them.
const juce::Colour VornLookAndFeel::accent (211, 80, 13);
const juce::Colour VornLookAndFeel::panel (233, 233, 233);
const juce::Colour VornLookAndFeel::paper (251, 251, 250);
const juce::Colour VornLookAndFeel::border (190, 190, 190);
const juce::Colour VornLookAndFeel::highlight (204, 239, 255);
const juce::Colour VornLookAndFeel::divider (197, 197, 197);
const juce::Colour VornLookAndFeel::white (255, 255, 255);
const juce::Colour VornLookAndFeel::lightPanel (238, 238, 238);
const juce::Colour VornLookAndFeel::nearBlack (1, 1, 1);

const juce::Colour VornLookAndFeel::colourGrey89 (89, 89, 89);
// Text must read at 4.5:1 against what is behind it. The grey of (119, 119, 119) reached
// that on white only as a colour: drawn as small or thin text, whose strokes cover few pixels
// fully, it read at 2.5 to 3.4:1 on the program's white and light grey faces. The red of
// (244, 41, 0) read at 3.9:1 at most even as a colour.
const juce::Colour VornLookAndFeel::colourTextGrey (64, 64, 64);
// Also the colour of a combo box's prompt while nothing is chosen.
const juce::Colour VornLookAndFeel::colourLinkGrey (80, 80, 80);
const juce::Colour VornLookAndFeel::colourTextRed (190, 25, 0);
const juce::Colour VornLookAndFeel::colourLinkBlue (0, 94, 184);
const juce::Colour VornLookAndFeel::colourLinkBlueOver (0, 66, 132);
const juce::Colour VornLookAndFeel::colourGrey153 (153, 153, 153);
// The same value as `paper`, as the outline below has that of `panel`, yet they are separate
// constants: changing one does not move the other.
const juce::Colour VornLookAndFeel::colourMenuFill (251, 251, 250);
const juce::Colour VornLookAndFeel::colourMenuOutline (233, 233, 233);
// Dark enough for the white text of a highlighted row to read at 5.7:1 (a lighter grey left
// it at 1.9:1, where "mi" read as "ml").
const juce::Colour VornLookAndFeel::colourMenuHighlight (102, 102, 102);
const juce::Colour VornLookAndFeel::colourSelection (204, 239, 255);

namespace
{
// Two keys, so that a combo box can show its choice by one set of stops and its popup list by
// another.
const juce::Identifier tabStopsProperty ("tabStops");
const juce::Identifier listTabStopsProperty ("listTabStops");

// Replaces the stops stored before. A component's property set sends no repaint, so stops changed
// on a visible component show at its next paint.
void setStops (juce::Component& component, const juce::Identifier& property, const juce::Array<int>& stops)
{
    juce::Array<juce::var> values;
    for (int stop : stops)
        values.add (stop);
    component.getProperties().set (property, values);
}

// Gives an empty array for a null component, for a property that was never set and for a value
// that is not an array; callers therefore cannot tell "not set" from "set to none".
juce::Array<int> getStops (const juce::Component* component, const juce::Identifier& property)
{
    juce::Array<int> stops;
    if (component != nullptr)
        if (const auto* values = component->getProperties()[property].getArray())
            for (const auto& value : *values)
                stops.add ((int) value);
    return stops;
}

// Colour ids without a named constant in the toolkit; they keep the values the program's
// widgets look up under them.
constexpr int comboBoxOutlineCopyId = 0x1002810;
constexpr int colourId1001310 = 0x1001310;
constexpr int colourId1001700 = 0x1001700;

const juce::Colour separatorColour (187, 187, 187);
// Multiplied into the alpha of a disabled menu row's text, tick and icon.
constexpr float inactiveOpacity = 0.3f;
constexpr float disabledComboOpacity = 0.6f;

// Sizes of the flat shapes drawn when an image of the theme is missing.
constexpr int flatArrowWidth = 30;
// The thickness of a flat bar: its width when vertical, its height when horizontal.
constexpr int flatScrollbarWidth = 15;

/** A theme image, or an invalid image when it is not there (drawn flat instead). */
juce::Image skinImage (const char* name)
{
    return hasResource (name) ? getResourceImage (name) : juce::Image();
}

/** Paints the image again and again from `from` to `to` along one axis, the last copy cut;
    across the axis it is stretched to `across` pixels (its own size when 0). */
void tileImage (juce::Graphics& g, const juce::Image& image, bool vertical, int fixed, int from, int to, int across = 0)
{
    // An invalid image has a size of 0. Without the return below, the loop would step by 0 and
    // never end.
    const int step = vertical ? image.getHeight() : image.getWidth();
    if (step <= 0)
        return;
    const int thickness = across > 0 ? across : (vertical ? image.getWidth() : image.getHeight());
    for (int pos = from; pos < to; pos += step)
    {
        // The last copy takes a shorter piece of the source, so it is cut and not squashed. An
        // image 10 high tiled from 0 to 25 is drawn at 0, 10 and 20, the last time with its first
        // 5 rows. When `to` is not beyond `from`, nothing is drawn.
        const int length = std::min (step, to - pos);
        if (vertical)
            g.drawImage (image, fixed, pos, thickness, length, 0, 0, image.getWidth(), length);
        else
            g.drawImage (image, pos, fixed, length, thickness, 0, 0, length, image.getHeight());
    }
}

// Fills with the colour already set on the context, so the caller sets it first.
void fillTriangle (juce::Graphics& g, juce::Rectangle<float> area, bool pointingDown)
{
    juce::Path p;
    if (pointingDown)
        p.addTriangle (area.getX(), area.getY(), area.getRight(), area.getY(), area.getCentreX(), area.getBottom());
    else
        p.addTriangle (area.getX(), area.getBottom(), area.getRight(), area.getBottom(), area.getCentreX(), area.getY());
    g.fillPath (p);
}

// Declared ahead because comboBoxFont below calls it before its definition.
juce::Font staticFont (const juce::Font* font, int id, float height);

/** The combo boxes' font, for their text and their width. */
juce::Font comboBoxFont()
{
    const auto font = staticFont (VornFonts::m_gothamMedium12b, VornFonts::gothamMedium, 12.0f);
    // Kana stand lower than ideographs and Latin capitals: at 12 a choice such as "オフ"
    // would be a pixel or two shorter than the English one.
    return VornLocale::getLocaleName().equalsIgnoreCase ("ja") ? font.withHeight (14.0f) : font;
}

// Copies the shared font, so a caller can change the size of the result without touching the one
// that others use. A null pointer leads to a look-up by id instead, where `false` lets the current
// language's face win over the base font.
juce::Font staticFont (const juce::Font* font, int id, float height)
{
    return font != nullptr ? *font : VornFonts::getFont (id, false, height);
}

// A text without a line feed comes back whole. Of "Long name\nShort" the list shows "Long name",
// while the closed box shows "Short".
juce::String firstLine (const juce::String& text)
{
    return text.upToFirstOccurrenceOf ("\n", false, false);
}

/** The stops a popup list draws its items by: its own when set, else the box's. */
juce::Array<int> popupListStops (const juce::Component* target)
{
    // Tested by emptiness, so storing an empty array as list stops brings the box's own stops
    // back.
    const auto own = getStops (target, listTabStopsProperty);
    return own.isEmpty() ? getStops (target, tabStopsProperty) : own;
}
} // namespace

//==============================================================================
VornLookAndFeel::VornLookAndFeel()
{
    // Stock colours that other ids copy, read before anything below replaces them.
    const auto stockComboOutline = findColour (juce::ComboBox::outlineColourId);
    // Has to be read before buttonColourId is set to the accent below; it ends up as the focused
    // outline of text editors, which would otherwise turn orange too.
    const auto stockButton = findColour (juce::TextButton::buttonColourId);

    setColour (juce::ResizableWindow::backgroundColourId, paper);
    setColour (juce::DocumentWindow::textColourId, nearBlack);
    setColour (juce::TextButton::buttonColourId, accent);
    setColour (juce::AlertWindow::backgroundColourId, lightPanel);
    setColour (juce::AlertWindow::textColourId, nearBlack);
    setColour (juce::AlertWindow::outlineColourId, border);
    setColour (juce::Label::textColourId, nearBlack);

    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    setColour (comboBoxOutlineCopyId, stockComboOutline);
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffbbbbdd));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
    setColour (colourId1001310, juce::Colour (0x7f000000));
    setColour (colourId1001700, juce::Colour (0xff808080));
    // The first byte is the alpha: 0x99 is 153 of 255, or 60 %, and 0xb2 in the next line is 178,
    // about 70 %.
    setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0x99ffffff));
    setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xb2008000));
    // drawPopupMenuBackground and drawMenuItem paint with the class's constants and do not look up
    // the background, text and highlight ids set here. To change how the rows look, change those
    // constants; the header id further down is looked up.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (241, 241, 237));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (142, 141, 141));
    setColour (juce::PopupMenu::textColourId, colourGrey153);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::headerTextColourId, colourTextGrey);
    setColour (juce::TextEditor::textColourId, colourGrey89);
    setColour (juce::TextEditor::highlightColourId, colourSelection);
    // Selected text keeps the colour of the other text, so the selection shows by its light
    // background alone.
    setColour (juce::TextEditor::highlightedTextColourId, colourGrey89);
    setColour (juce::CaretComponent::caretColourId, colourGrey89);
    setColour (juce::TextEditor::focusedOutlineColourId, stockButton);
}

void VornLookAndFeel::playAlertSound()
{
    Platform::ringBell();
}

void VornLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    // JUCE makes the menu windows itself and passes a new one in here, which is the place to hook
    // the input log to it.
    InputLog::logPressesOn (window);
    InputLog::logKeysOf (window);
}

//==============================================================================
void VornLookAndFeel::setTabStops (juce::Component& component, const juce::Array<int>& stops)
{
    setStops (component, tabStopsProperty, stops);
}

juce::Array<int> VornLookAndFeel::getTabStops (const juce::Component* component)
{
    return getStops (component, tabStopsProperty);
}

void VornLookAndFeel::setListTabStops (juce::Component& component, const juce::Array<int>& stops)
{
    setStops (component, listTabStopsProperty, stops);
}

juce::Array<int> VornLookAndFeel::getListTabStops (const juce::Component* component)
{
    return getStops (component, listTabStopsProperty);
}

// Cuts the text at its tabs and gives the columns their stops in order. A stop of 0 or more is a
// column's left edge, counted from the box's left. A stop below -1 is the right edge of a
// right-justified column, with its sign turned. Exactly -1 takes the rest as one column. With a
// box at x 10, stops {0, -100} and "A\tB", "A" starts at 10 and "B" ends at 110.
std::vector<VornLookAndFeel::TabColumn> VornLookAndFeel::layoutTabbedText (const juce::String& text, juce::Rectangle<int> box,
                                                                          const juce::Array<int>& stops, const juce::Font& font)
{
    std::vector<TabColumn> columns;
    // Where the text so far ends. Right-justified columns and the final rest start here; a column
    // with a left stop ignores it and may lie over the one before.
    int nextX = box.getX();
    auto rest = text;
    // Ends when no text is left, so an empty text gives no columns and a tab at the very end adds
    // none. An empty part in the middle still uses up its stop: in "A\t\tB" the "B" gets the
    // third.
    for (int i = 0; rest.isNotEmpty(); ++i)
    {
        // Running out of stops counts as -1, so a component without stops shows its whole text as
        // one column.
        const int stop = i < stops.size() ? stops[i] : -1;
        if (stop == -1)
        {
            // No stop for it: what is left is one column, its tabs shown as blanks.
            const auto area = box.withLeft (nextX).withWidth (std::max (0, box.getRight() - nextX));
            columns.push_back ({ rest.replaceCharacter ('\t', ' '), area, juce::Justification::centredLeft });
            break;
        }

        const int tab = rest.indexOfChar ('\t');
        const auto column = tab < 0 ? rest : rest.substring (0, tab);
        rest = tab < 0 ? juce::String() : rest.substring (tab + 1);

        if (stop >= 0)
        {
            const int left = box.getX() + stop;
            // The area reaches to the box's right edge and not to the next stop, so a long column
            // is not cut there. A stop beyond the box gives a width of 0 instead of a negative
            // one.
            columns.push_back ({ column, { left, box.getY(), std::max (0, box.getRight() - left), box.getHeight() },
                                 juce::Justification::centredLeft });
            nextX = left + font.getStringWidth (column + " ");
        }
        else
        {
            // The stop is negative here, so subtracting it moves right: a box at 10 and a stop of
            // -100 give 110. Nothing holds this edge inside the box; the stops have to suit its
            // width.
            const int right = box.getX() - stop;
            // When the text before already reaches past the right edge, the width becomes 0 and
            // the column has no room.
            columns.push_back ({ column, { nextX, box.getY(), std::max (0, right - nextX), box.getHeight() },
                                 juce::Justification::centredRight });
            nextX = right + font.getStringWidth (" ");
        }
    }
    return columns;
}

// Measures with the context's current font, so the font must be set before the call. A column too
// long for its area ends in an ellipsis.
void VornLookAndFeel::drawTabbedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                                      const juce::Array<int>& stops)
{
    for (const auto& column : layoutTabbedText (text, box, stops, g.getCurrentFont()))
        g.drawText (column.text, column.area, column.justification, true);
}

// The width at which the longest choice fits, for both kinds of drawing. A longest text of 100
// with a right image 20 wide gives the larger of 148 and 151. Without the image the flat arrow's
// 30 counts, giving 161. A box without items still gets its margins.
int VornLookAndFeel::getComboBoxWidth (juce::ComboBox& box)
{
    const auto font = comboBoxFont();
    int widest = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        // The box shows the part after a line feed; that is what has to fit.
        const auto text = box.getItemText (i);
        // The test is needed because fromFirstOccurrenceOf gives an empty string when there is no
        // line feed, and a plain choice would then count as 0 wide.
        const auto shown = text.containsChar ('\n') ? text.fromFirstOccurrenceOf ("\n", false, false) : text;
        widest = std::max (widest, font.getStringWidth (shown));
    }
    const auto right = skinImage (SkinImages::dropdownRight);
    const int rightWidth = right.isValid() ? right.getWidth() : flatArrowWidth;
    return std::max (widest + 48, widest + rightWidth + 31);
}

// Works on its own copy of the font and gives that back. Families not in the table come back
// unchanged.
juce::Font VornLookAndFeel::adjustForFace (juce::Font font)
{
    // Some CJK faces run large or loose in menus; the face the font ended up in decides.
    struct Adjustment
    {
        const char* face;
        // Added to the height, so the Hiragino row turns a font of 12 into one of 9.
        float heightChange;
        // A share of the font's height: -0.05 at a height of 11 draws the letters 0.55 pixels
        // closer. A 0 leaves the font's kerning as it is.
        float kerning;
    };
    static const Adjustment adjustments[] {
        { "LiHei Pro", 0.0f, 0.0f },
        { "STHeiti", 0.0f, 0.0f },
        { "Hiragino Kaku Gothic Pro", -3.0f, 0.0f },
        { "Hei", -1.0f, -0.05f },
        { "Dotum", 0.0f, -0.05f },
        { "SimHei", 0.0f, -0.05f },
    };
    // The rows hold names that VornFaces::familyFor maps to families, and those are compared with
    // the font's. Should two rows map to one family, the upper one wins, even when it changes
    // nothing, so the order of the table matters.
    const auto name = font.getTypefaceName();
    for (const auto& row : adjustments)
        if (name == VornFaces::familyFor (row.face))
        {
            if (row.heightChange != 0.0f)
                font.setHeight (font.getHeight() + row.heightChange);
            if (row.kerning != 0.0f)
                font.setExtraKerningFactor (row.kerning);
            break;
        }
    return font;
}

//==============================================================================
void VornLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height, int buttonDirection,
                                           bool, bool isMouseOverButton, bool isButtonDown)
{
    // Directions 1 (right) and 2 (down) move towards the end.
    const bool increasing = buttonDirection == 1 || buttonDirection == 2;
    // A pressed button shows its click image even though the mouse is also over it, so pressed is
    // tested first.
    const char* name = increasing
        ? (isButtonDown ? SkinImages::scrollbarDownArrowClick : isMouseOverButton ? SkinImages::scrollbarDownArrowOver : SkinImages::scrollbarDownArrowUp)
        : (isButtonDown ? SkinImages::scrollbarUpArrowClick : isMouseOverButton ? SkinImages::scrollbarUpArrowOver : SkinImages::scrollbarUpArrowUp);

    const auto image = skinImage (name);
    if (image.isValid())
    {
        // Both arrows sit at the right edge and against the end of the button that faces the
        // track: the top of the button at the far end, the bottom of the one at the start.
        g.drawImageAt (image, width - image.getWidth(), increasing ? 0 : height - image.getHeight());
        return;
    }

    // The flat arrow is placed like the image. In an up button 15 wide and 20 high the square is
    // 15 wide at y 5; taking 4.5 off each side leaves a triangle of 6 by 6.
    const int side = std::min (width, height);
    const auto square = juce::Rectangle<int> (width - side, increasing ? 0 : height - side, side, side).toFloat();
    g.setColour (isButtonDown ? colourGrey89 : isMouseOverButton ? colourTextGrey : colourGrey153);
    fillTriangle (g, square.reduced ((float) side * 0.3f), increasing);
}

void VornLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                     bool isScrollbarVertical, int thumbStart, int thumbSize, bool, bool)
{
    const auto track = skinImage (SkinImages::scrollbarTrack);
    const auto top = skinImage (SkinImages::scrollbarHandleTop);
    const auto body = skinImage (SkinImages::scrollbarHandleBody);
    const auto bottom = skinImage (SkinImages::scrollbarHandleBottom);
    const auto grip = skinImage (SkinImages::scrollbarHandleGrip);

    // The images are used for vertical bars and need all four of these parts; one missing image
    // switches the whole bar to flat drawing. The grip is left out of the test because the thumb
    // can do without it.
    if (isScrollbarVertical && track.isValid() && top.isValid() && body.isValid() && bottom.isValid())
    {
        // The thumb's parts start at this same x, so they line up with the track when their images
        // are as wide as the track's.
        const int column = x + width - track.getWidth();
        tileImage (g, track, true, column, y, y + height);
        if (thumbSize > 0)
        {
            // The body fills the space between the two end pieces. With a thumb at 40, 60 long,
            // and ends 5 high, it runs from 45 to 95 and the bottom piece starts at 95. A thumb
            // shorter than both ends gets no body.
            tileImage (g, body, true, column, thumbStart + top.getHeight(), thumbStart + thumbSize - bottom.getHeight());
            g.drawImageAt (top, column, thumbStart);
            g.drawImageAt (bottom, column, thumbStart + thumbSize - bottom.getHeight());
            if (grip.isValid())
                g.drawImageAt (grip, column + (track.getWidth() - grip.getWidth()) / 2,
                               thumbStart + thumbSize / 2 - grip.getHeight() / 2);
        }
        return;
    }

    // Flat: a light track and a rounded thumb in the thumb colour.
    auto area = juce::Rectangle<int> (x, y, width, height);
    // removeFromRight and removeFromBottom return the strip they cut off, so `area` becomes the
    // bar itself, at most 15 thick, along the right or bottom edge.
    area = isScrollbarVertical ? area.removeFromRight (std::min (width, flatScrollbarWidth))
                               : area.removeFromBottom (std::min (height, flatScrollbarWidth));
    g.setColour (colourMenuOutline);
    g.fillRect (area);
    if (thumbSize > 0)
    {
        // Keeps the bar's thickness and replaces its position and length along the scrolling axis.
        const auto thumb = isScrollbarVertical ? area.withY (thumbStart).withHeight (thumbSize)
                                               : area.withX (thumbStart).withWidth (thumbSize);
        g.setColour (findColour (juce::ScrollBar::thumbColourId));
        g.fillRoundedRectangle (thumb.toFloat().reduced (2.0f), 4.0f);
    }
}

//==============================================================================
void VornLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (colourMenuFill);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (colourMenuOutline);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

// This form brings no options and so no target component to read stops from: tabs in its text are
// drawn as blanks. The text colour passed in is not used.
void VornLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                         bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                         const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour*)
{
    drawMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, {});
}

void VornLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                    const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options)
{
    // An item with id 0 gets its arrow even when its submenu is empty; an item with an id of its
    // own gets one when the submenu has entries.
    const bool hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);
    drawMenuItem (g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked, hasSubMenu, item.text,
                  item.shortcutKeyDescription, item.image.get(), popupListStops (options.getTargetComponent()));
}

void VornLookAndFeel::drawMenuItem (juce::Graphics& g, juce::Rectangle<int> area, bool isSeparator, bool isActive,
                                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                    const juce::Array<int>& tabStops)
{
    // Puts back the origin, colour and font on each way out, the early return for separators
    // included.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (area.getPosition());
    const int width = area.getWidth();
    const int height = area.getHeight();

    if (isSeparator)
    {
        g.setColour (separatorColour);
        g.fillRect (0, height / 2, width, 1);
        return;
    }

    const float opacity = isActive ? 1.0f : inactiveOpacity;
    if (isHighlighted)
    {
        g.setColour (colourMenuHighlight);
        // Leaves a pixel free at the left and right and at the bottom, so the highlight does not
        // cover the menu's side outline.
        g.fillRect (1, 0, width - 2, height - 1);
    }
    g.setColour ((isHighlighted ? juce::Colours::white : colourTextGrey).withMultipliedAlpha (opacity));

    auto font = getPopupMenuFont();
    // Lowers the font in a row too low for it: a row of 13 allows 10, while one of 20 allows about
    // 15.4 and leaves 12 as it is.
    if (font.getHeight() > (float) height / 1.3f)
        font.setHeight ((float) height / 1.3f);
    g.setFont (font);

    if (icon != nullptr)
    {
        // The icon takes the place of the tick, so a ticked item with an icon shows the icon
        // alone. It is shrunk to fit its 13 pixels but not enlarged.
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 1.0f, 13.0f, (float) height - 2.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, opacity);
    }
    else if (isTicked)
    {
        const auto check = skinImage (isHighlighted ? SkinImages::checkWhite : SkinImages::checkGray);
        if (check.isValid())
        {
            g.setOpacity (opacity);
            g.drawImageAt (check, 13, (height - check.getHeight()) / 2 - 1);
        }
        else
        {
            juce::Path tick;
            const float cy = (float) height / 2.0f;
            tick.startNewSubPath (13.5f, cy);
            tick.lineTo (16.0f, cy + 3.0f);
            tick.lineTo (20.5f, cy - 3.5f);
            g.strokePath (tick, juce::PathStrokeType (1.5f));
        }
        // setOpacity above acts on the context's current colour, so the colour for the text and
        // the arrow is set anew.
        g.setColour ((isHighlighted ? juce::Colours::white : colourTextGrey).withMultipliedAlpha (opacity));
    }

    // The 28 comes off the width, not off the right edge, which lies at menuItemTextX + width -
    // 28. Tab stops count from this box's left.
    auto textBox = juce::Rectangle<int> (menuItemTextX, 1, width - 28, height);
    if (hasSubMenu)
    {
        // The arrow grows with the font. An ascent of 10 gives a height of 6 and a width of 4.8;
        // in a row of 200 it starts at 189.2, its tip is 6 from the edge and the text box ends at
        // 187.
        const float side = font.getAscent() * 0.6f;
        const float x = (float) width - 6.0f - side * 0.8f;
        juce::Path arrow;
        arrow.addTriangle (x, ((float) height - side) / 2.0f, x, ((float) height + side) / 2.0f,
                           x + side * 0.8f, (float) height / 2.0f);
        g.fillPath (arrow);
        textBox.setRight ((int) x - 2);
    }

    drawTabbedText (g, firstLine (text), textBox, tabStops);

    if (shortcutKeyText.isNotEmpty())
    {
        // A copy at three quarters of the height, 9 for a font of 12, right-justified in the same
        // box as the text.
        auto small = font.withHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, textBox, juce::Justification::centredRight, true);
    }
}

void VornLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // One line, squeezed to as little as 70 % of its width before it is cut short.
    g.drawFittedText (sectionName, area.getX() + 15, area.getY(), area.getWidth() - 16, area.getHeight(),
                      juce::Justification::centredLeft, 1, 0.7f);
}

// Used for measuring as well as painting, so a change for a face reaches the row's size and its
// text together.
juce::Font VornLookAndFeel::getPopupMenuFont()
{
    return adjustForFace (staticFont (VornFonts::m_gothamMedium12a, VornFonts::gothamMedium, 12.0f));
}

void VornLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Half a standard row, so 10 for a height of 20; also 10 when no standard height is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }
    const auto font = getPopupMenuFont();
    // Wide enough for the text between the tick column (24) and the right margin (28); a
    // combo box's menu is as wide as the box anyway.
    idealWidth = std::max (10, font.getStringWidth (firstLine (text).replaceCharacter ('\t', ' ')) + 52);
    // An ascent of 9.6 rounds to 10 and gives a row of 18. drawMenuItem allows fonts up to 18 /
    // 1.3, about 13.8, in such a row, so one of 12 is not lowered there.
    idealHeight = juce::roundToInt (font.getAscent()) + 8;
}

int VornLookAndFeel::getMenuWindowFlags()
{
    return juce::ComponentPeer::windowHasDropShadow;
}

//==============================================================================
void VornLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const float opacity = box.isEnabled() ? 1.0f : disabledComboOpacity;
    const auto left = skinImage (SkinImages::dropdownLeft);
    const auto centre = skinImage (SkinImages::dropdownCenter);
    const auto right = skinImage (SkinImages::dropdownRight);

    {
        // One layer at the box's opacity, so overlapping parts do not add up.
        g.beginTransparencyLayer (opacity);
        if (left.isValid() && centre.isValid() && right.isValid())
        {
            g.drawImageAt (left, 0, 0);
            g.drawImageAt (right, width - right.getWidth(), 0);
            // Fills the gap between the end pieces, stretched to the box's height, while the end
            // pieces keep their own. A box no wider than both ends gets no centre.
            tileImage (g, centre, false, 0, left.getWidth(), width - right.getWidth(), height);
        }
        else
        {
            // The outline is stroked centred on its path; half a pixel inwards keeps its full
            // width inside the box.
            const auto area = juce::Rectangle<int> (0, 0, width, height).toFloat().reduced (0.5f);
            g.setColour (juce::Colours::white);
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (colourMenuOutline.darker (0.1f));
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
            g.setColour (colourTextGrey);
            const auto button = juce::Rectangle<float> ((float) (width - flatArrowWidth), 0.0f, (float) flatArrowWidth, (float) height);
            fillTriangle (g, button.withSizeKeepingCentre (9.0f, 5.0f), true);
        }
        g.endTransparencyLayer();
    }

    // drawLabel reads this colour when the label, a child of the box, is painted after it; that is
    // how the text of a disabled box fades. A text colour set on a box elsewhere is replaced at
    // its next paint. JUCE reports a colour change only when the value differs, so painting again
    // in the same state sets off nothing.
    box.setColour (juce::ComboBox::textColourId, colourTextGrey.withAlpha (opacity));
}

void VornLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label&)
{
    // The prompt of a box with nothing chosen yet: quieter than a choice, yet readable (the
    // stock prompt is the text colour at half strength, 3.9:1 at best).
    g.setColour (colourLinkGrey.withMultipliedAlpha (box.isEnabled() ? 1.0f : disabledComboOpacity));
    g.setFont (getComboBoxFont (box));
    // Goes through the same layout as a choice, so the prompt starts where the chosen text will
    // stand.
    drawComboBoxText (g, box.getTextWhenNothingSelected(), box.getWidth(), box.getHeight(), getTabStops (&box));
}

juce::Font VornLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return comboBoxFont();
}

void VornLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label clips what drawLabel paints. In a box 100 wide it covers 13 to 98, so text outside
    // that range would not show.
    label.setBounds (13, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

// A combo box's label is painted here by tab stops. Other labels, and a combo box's label while it
// is being edited, go to the stock drawing.
void VornLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent());
    if (box == nullptr || label.isBeingEdited())
    {
        LookAndFeel_V1::drawLabel (g, label);
        return;
    }

    // The combo box's text is laid out in the box's own coordinates.
    juce::Graphics::ScopedSaveState state (g);
    // Moves the origin back by the label's position: for a label at (13, 1), the point (0, 0)
    // becomes the box's top left corner. The stops then count the same as for the prompt, which is
    // drawn by the box itself.
    g.setOrigin (-label.getPosition());
    g.setColour (box->findColour (juce::ComboBox::textColourId));
    g.setFont (getComboBoxFont (*box));
    drawComboBoxText (g, label.getText(), box->getWidth(), box->getHeight(), getTabStops (box));
}

bool VornLookAndFeel::drawComboBoxText (juce::Graphics& g, const juce::String& text, int width, int height,
                                        const juce::Array<int>& tabStops)
{
    // The same choice as in getComboBoxWidth; if the two differed, the box would be measured for a
    // text it does not show.
    const auto shown = text.containsChar ('\n') ? text.fromFirstOccurrenceOf ("\n", false, false) : text;
    drawTabbedText (g, shown, { comboTextX, 0, width - 30, height }, tabStops);
    return true;
}

// The caller owns the result. The component is not looked at, so the shadow is the same whatever
// asks: black at half strength, radius 10, without an offset.
std::unique_ptr<juce::DropShadower> VornLookAndFeel::createDropShadowerForComponent (juce::Component&)
{
    // JUCE asks for its own shadower type here, and ours cannot be one (JUCE's shadower
    // is not made to be extended), so the boxes own a rounded VornDropShadower themselves;
    // any other window that asks JUCE for a shadow gets a stock one of the same size.
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 10, {}));
}
} // namespace Linkora

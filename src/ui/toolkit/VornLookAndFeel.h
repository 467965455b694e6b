#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Linkora
{
/**
    The program's default look and feel: the program's colours, and scroll bars, popup menus
    and combo boxes painted with the theme's images and the program's fonts. The application
    object owns one and makes it the default once the fonts and themes are built.

    Combo boxes and popup menus can draw their texts in columns: a list of tab stops set on
    the combo box (or on the component a popup menu is shown for) with setTabStops.

    Painting runs on the message thread only.
*/
class VornLookAndFeel : public juce::LookAndFeel_V1
{
public:
    VornLookAndFeel();

    /** The system beep (a refused entry, the last choice of a list that must keep one): the
        display's bell, which the stock Linux alert sound never rings. Message thread. */
    void playAlertSound() override;

    /** Has the presses and keys that reach a popup menu or list logged (InputLog). Message thread. */
    void preparePopupMenuWindow (juce::Component& window) override;

    //==============================================================================
    // Colours of the program's own screens.
    static const juce::Colour accent;       // (211, 80, 13)
    static const juce::Colour panel;        // (233, 233, 233)
    static const juce::Colour paper;        // (251, 251, 250)
    static const juce::Colour border;       // (190, 190, 190)
    static const juce::Colour highlight;    // (204, 239, 255)
    static const juce::Colour divider;      // (197, 197, 197)
    static const juce::Colour white;        // (255, 255, 255)
    static const juce::Colour lightPanel;   // (238, 238, 238)
    static const juce::Colour nearBlack;    // (1, 1, 1)

    // The palette shared with the themes and widgets.
    static const juce::Colour colourGrey89;        // text editor text and caret
    static const juce::Colour colourTextGrey;      // the text grey: menus, combo boxes, captions, box texts
    static const juce::Colour colourLinkGrey;      // a link's text, quieter than the text grey
    static const juce::Colour colourTextRed;       // red text: a refusal, a warning, the chosen side-menu entry
    static const juce::Colour colourLinkBlue;      // a link inside a sentence, and the darker blue under the mouse:
    static const juce::Colour colourLinkBlueOver;  // a grey of the sentence's own would hide it in a bold face
    static const juce::Colour colourGrey153;       // popup menu text colour id
    static const juce::Colour colourMenuFill;      // popup menu background
    static const juce::Colour colourMenuOutline;   // popup menu outline
    static const juce::Colour colourMenuHighlight; // highlighted popup menu item
    static const juce::Colour colourSelection;     // text editor highlight

    //==============================================================================
    /** Sets the column stops of a combo box, or of a component that popup menus are shown
        for; the popup menu a combo box opens uses the combo box's. A stop of 0 or more starts
        a left-aligned column at that x, a negative one other than -1 ends a right-aligned
        column at minus that x, and -1 ends the list. Message thread. */
    static void setTabStops (juce::Component& component, const juce::Array<int>& stops);

    /** The column stops set on a component (empty for none or nullptr). */
    static juce::Array<int> getTabStops (const juce::Component* component);

    /** Column stops of their own for the popup list a combo box opens, which then no longer
        uses the box's (the list's rows are wider and start further right than the closed
        box's text). Same form as setTabStops. Message thread. */
    static void setListTabStops (juce::Component& component, const juce::Array<int>& stops);
    /** The list's own stops; empty when the list uses the box's. */
    static juce::Array<int> getListTabStops (const juce::Component* component);

    /** Where the closed combo box's text and a popup list item's text start (x in the box,
        x in the item), from which setTabStops and setListTabStops measure. */
    static constexpr int comboTextX = 15;
    static constexpr int menuItemTextX = 24;

    /** One column of a text cut at its tab characters. */
    struct TabColumn
    {
        juce::String text;
        juce::Rectangle<int> area;
        juce::Justification justification;
    };

    /** Cuts the text at tabs and places column i at stop i within the box; without stops,
        or past the last one, the rest of the text is one column after the previous one. */
    static std::vector<TabColumn> layoutTabbedText (const juce::String& text, juce::Rectangle<int> box,
                                                    const juce::Array<int>& stops, const juce::Font& font);

    /** Draws the columns of layoutTabbedText in the graphics' current font and colour. */
    static void drawTabbedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                                const juce::Array<int>& stops);

    /** The width a settings screen gives a combo box: its widest item in the combo box font
        plus room for the drop-down button. */
    static int getComboBoxWidth (juce::ComboBox& box);

    /** The popup menu font adjusted for the face it ended up in. */
    static juce::Font adjustForFace (juce::Font font);

    //==============================================================================
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getMenuWindowFlags() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Draws a combo box's text: the part after the first line feed when it has one (the
        menu shows the part before it), in columns at the stops. */
    bool drawComboBoxText (juce::Graphics&, const juce::String& text, int width, int height,
                           const juce::Array<int>& tabStops);

    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

private:
    void drawMenuItem (juce::Graphics&, juce::Rectangle<int> area, bool isSeparator, bool isActive,
                       bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                       const juce::String& shortcutKeyText, const juce::Drawable* icon,
                       const juce::Array<int>& tabStops);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornLookAndFeel)
};
} // namespace Linkora

/*
 * Lays cells and labels out on one line over a framed background and turns button clicks and key
 * presses into steps of a cell. A subclass hands its parts to buildRow, which places them, listens
 * to the cells' keys and sizes the row. Clicks come through buttonClicked and step, keys through
 * keyPressed, and a possible new value ends in changed from either side. buildRow has to run
 * before the background or the row's size is used.
 */
#include "VornSpinFieldRow.h"
#include "ThemeRegistry.h"
#include "VornTheme.h"
#include "WidgetArtProvider.h"
#include "ThemeFonts.h"

#include <algorithm>

namespace Linkora
{
namespace
{
constexpr int rowInset = 10;  // the first part's x, and the gap before the buttons

ThreeSlice fieldArt (const VornTheme* theme, const juce::String& kind)
{
    return themeOrDefault (theme).getFieldImages (kind);
}

void setSpinImages (juce::ImageButton& button, const std::pair<juce::Image, juce::Image>& images)
{
    // The button takes the size of its normal image, which buildRow then uses to stack the pair.
    // The second image shows while pressed; with no hover image the normal one stays.
    button.setImages (true, false, true, images.first, 1.0f, {}, {}, 1.0f, {}, images.second, 1.0f, {});
}
} // namespace

TimeDateBackground::TimeDateBackground (const VornTheme* theme, int width)
    : juce::Component ("date-time-field"), m_frame (fieldArt (theme, "date-time-field")), m_width (width)
{
    setSize (width, m_frame.left.getHeight());
}

void TimeDateBackground::paint (juce::Graphics& g)
{
    paintThreeSlice (g, m_frame, m_width, getHeight());
}

//==============================================================================
VornSpinFieldRow::VornSpinFieldRow (const juce::String& name, const VornTheme* theme, const char* buttonPrefix)
    : juce::Component (name), m_theme (theme),
      m_upButton (juce::String (buttonPrefix) + "-up-button"), m_downButton (juce::String (buttonPrefix) + "-down-button")
{
    const auto& themed = themeOrDefault (theme);
    setSpinImages (m_upButton, themed.getSpinUpImages());
    setSpinImages (m_downButton, themed.getSpinDownImages());
    for (auto* button : { &m_upButton, &m_downButton })
    {
        // An arrow steps the cell the user chose: clicking it must leave that cell the focus.
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        button->addListener (this);
    }
}

VornSpinFieldRow::~VornSpinFieldRow()
{
    // The cells are the subclass's members and are gone by now, key listeners and all.
    m_upButton.removeListener (this);
    m_downButton.removeListener (this);
}

// The label is exactly as wide as its text and has no border, so buildRow can set it flush against
// its neighbours.
std::unique_ptr<juce::Label> VornSpinFieldRow::makeLabel (const char* name, const juce::String& text) const
{
    const auto& themed = themeOrDefault (m_theme);
    const juce::Font font = *themed.getSpinFieldFont();
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (font);
    label->setColour (juce::Label::textColourId, themed.getSpinFieldColour());
    label->setJustificationType (juce::Justification::centredLeft);
    label->setBorderSize ({});
    label->setSize (juce::roundToInt (font.getStringWidthFloat (text)), ThemeFonts::oneLineLabelHeight (font, text, 0));
    return label;
}

// The widths are summed first because the background's height is needed to centre the parts. Parts
// 20, 6 and 20 wide give a background of 46 + 20 = 66, parts at x 10, 30 and 36, and buttons at 56
// + 10 = 66, its right edge.
void VornSpinFieldRow::buildRow (std::vector<Part> parts, std::vector<VornSpinner*> cells)
{
    m_parts = std::move (parts);
    m_cells = std::move (cells);

    int width = 0;
    for (const auto& part : m_parts)
        width += part.component->getWidth();
    m_background = std::make_unique<TimeDateBackground> (m_theme, width + 2 * rowInset);
    // Added before the parts, so that it lies behind them.
    addAndMakeVisible (*m_background);

    const int height = m_background->getHeight();
    int x = rowInset;
    for (auto& part : m_parts)
    {
        part.x = x;
        part.y = (height - part.component->getHeight()) / 2;
        part.component->setTopLeftPosition (part.x, part.y);
        addAndMakeVisible (part.component);
        x += part.component->getWidth();
    }
    for (auto* cell : m_cells)
        cell->addKeyListener (this);

    m_upButton.setTopLeftPosition (x + rowInset, 0);
    m_downButton.setTopLeftPosition (x + rowInset, m_upButton.getBottom());
    addAndMakeVisible (m_upButton);
    addAndMakeVisible (m_downButton);
    setSize (juce::jmax (m_background->getRight(), m_upButton.getRight()), juce::jmax (height, m_downButton.getBottom()));
}

int VornSpinFieldRow::visiblePartsWidth() const
{
    int width = 0;
    for (const auto& part : m_parts)
        if (part.component->isVisible())
            width += part.component->getWidth();
    return width;
}

// Hidden parts take no room and keep their old x: from 10, parts of 20, a hidden 6 and 20 put the
// visible two at 10 and 30. The background and buttons stay where buildRow put them.
void VornSpinFieldRow::placeFrom (int x0)
{
    int x = x0;
    for (auto& part : m_parts)
        if (part.component->isVisible())
        {
            part.x = x;
            part.component->setTopLeftPosition (x, part.y);
            x += part.component->getWidth();
        }
}

// The component's own setEnabled isn't virtual, so call this through the row's type; otherwise
// m_enabled and the cells' focus setting stay as they were.
void VornSpinFieldRow::setEnabled (bool enabled)
{
    m_enabled = enabled;
    juce::Component::setEnabled (enabled);
    for (auto* cell : m_cells)
        cell->setWantsKeyboardFocus (enabled);
    if (enabled && focusesFirstCellWhenEnabled() && ! m_cells.empty())
        m_cells.front()->grabKeyboardFocus();
}

VornSpinner* VornSpinFieldRow::cellOf (juce::Component* component) const
{
    const auto found = std::find (m_cells.begin(), m_cells.end(), component);
    return found != m_cells.end() ? *found : nullptr;
}

void VornSpinFieldRow::changed()
{
    // The subclass goes first, so a listener that reads the field finds its state up to date.
    cellsChanged();
    if (listener != nullptr)
        listener->spinFieldChanged (*this);
    if (m_timeListener != nullptr)
        m_timeListener->timeChanged();
}

void VornSpinFieldRow::step (bool up)
{
    if (! m_enabled)
        return;
    // Finds the cell by its own focus flag, which outlasts the click because the buttons don't
    // take the focus.
    const auto focused = std::find_if (m_cells.begin(), m_cells.end(), [] (VornSpinner* c) { return c->hasFocus(); });
    if (focused != m_cells.end())
        up ? (*focused)->increment() : (*focused)->decrement();
    changed(); // told even when no cell had the focus
}

void VornSpinFieldRow::buttonClicked (juce::Button* button)
{
    step (button == &m_upButton);
}

// True means the key is used up. Keys from anything but a cell, and those the cell refuses, return
// false and tell nobody; left and right move the focus without reporting a change.
bool VornSpinFieldRow::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    VornSpinner* cell = cellOf (origin);
    if (cell == nullptr)
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        cell->increment();
    else if (code == juce::KeyPress::downKey)
        cell->decrement();
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey)
    {
        cell->moveKeyboardFocusToSibling (code == juce::KeyPress::rightKey);
        return true;
    }
    else if (! cell->characterTyped (key))
        return false;
    changed();
    return true;
}
} // namespace Linkora

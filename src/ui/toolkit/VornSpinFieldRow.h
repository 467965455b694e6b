#pragma once

#include "SkinPainting.h"
#include "TimeChangedListener.h"
#include "VornSpinFields.h"

#include <memory>
#include <vector>

namespace Linkora
{
class VornTheme;

/** The frame behind a row of spin cells: the theme's field art (or the default field art)
    in three slices at the given width. */
class TimeDateBackground : public juce::Component
{
public:
    TimeDateBackground (const VornTheme* theme, int width);
    void paint (juce::Graphics& g) override;

private:
    ThreeSlice m_frame;
    int m_width;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeDateBackground)
};

/** Told after every change of a time or date field. */
class SpinFieldListener
{
public:
    virtual ~SpinFieldListener() = default;
    virtual void spinFieldChanged (juce::Component& field) = 0;
};

/**
    A row of spin cells and separator labels on a framed background, with an up and a down
    button stacked at its right. The buttons (which never take the focus) and the arrow keys
    step the focused cell; left and right move between cells; other keys go to the cell as
    typed input. After every change the subclass brings its own state up to date and the
    listener is told.
    Message thread only.
*/
class VornSpinFieldRow : public juce::Component, private juce::Button::Listener, public juce::KeyListener
{
public:
    ~VornSpinFieldRow() override;

    /** Set by the owner; may be null. */
    SpinFieldListener* listener = nullptr;

    /** The one listener told of every change the user makes; null for none. */
    void setTimeChangedListener (TimeChangedListener* timeListener) { m_timeListener = timeListener; }

    /** Enables the row and lets its cells take the keyboard focus (or not). */
    void setEnabled (bool enabled);
    bool isRowEnabled() const { return m_enabled; }

    juce::ImageButton& getUpButton() { return m_upButton; }
    juce::ImageButton& getDownButton() { return m_downButton; }
    TimeDateBackground& getBackground() { return *m_background; }

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    /** The buttons' work, as their clicks do it (only while enabled). */
    void step (bool up);

protected:
    VornSpinFieldRow (const juce::String& name, const VornTheme* theme, const char* buttonPrefix);

    /** A part of the row: a cell or a label, with the x and y it was placed at. */
    struct Part
    {
        Part (juce::Component* c) : component (c) {}
        juce::Component* component;
        int x = 0, y = 0;
    };

    /** A separator label in the theme's spin font and text colour. */
    std::unique_ptr<juce::Label> makeLabel (const char* name, const juce::String& text) const;

    /** Lays the parts out from x = 10, centred on the background, the buttons at its right. */
    void buildRow (std::vector<Part> parts, std::vector<VornSpinner*> cells);

    /** Lays the visible parts out from x0 at their own y. */
    void placeFrom (int x0);
    int visiblePartsWidth() const;

    /** Brings the subclass's state up to date after a cell changed. */
    virtual void cellsChanged() = 0;
    /** Whether the field gives the focus to its first cell when enabled. */
    virtual bool focusesFirstCellWhenEnabled() const { return false; }

    const VornTheme* m_theme;
    std::vector<Part> m_parts;

private:
    TimeChangedListener* m_timeListener = nullptr;
    void buttonClicked (juce::Button* button) override;
    void changed();
    VornSpinner* cellOf (juce::Component* component) const;

    std::unique_ptr<TimeDateBackground> m_background;
    juce::ImageButton m_upButton, m_downButton;
    std::vector<VornSpinner*> m_cells;
    bool m_enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornSpinFieldRow)
};
} // namespace Linkora

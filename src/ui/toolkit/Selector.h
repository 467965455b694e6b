#pragma once

#include "Spinner.h"

namespace Linkora
{
/** One choice of a selector. */
class SelectionItem
{
public:
    explicit SelectionItem (juce::String text) : m_text (std::move (text)) {}
    juce::String getText() const { return m_text; }

private:
    juce::String m_text;
};

using SelectionItems = std::vector<SelectionItem*>;

/** The part of a selector that shows the chosen item. */
class SelectorDisplay : public juce::Component
{
public:
    using juce::Component::Component;
    using juce::Component::setColour;

    virtual juce::Font getFont() const = 0;
    virtual void setTextAreaWidth (int width) = 0;
    virtual void setText (const juce::String& text) = 0;
    virtual void setHighlighted (bool highlighted) = 0;
    virtual bool isHighlighted() const = 0;
    virtual void setFont (const juce::Font& font) = 0;
    virtual void setColour (juce::Colour colour) = 0;
    virtual juce::Colour getColour() const = 0;
    virtual int getTextAreaWidth() const = 0;
    virtual void setHorizontalMargin (int margin) = 0;
    virtual int getHorizontalMargin() const = 0;
    virtual void setVerticalMargin (int margin) = 0;
    virtual int getVerticalMargin() const = 0;
    virtual void setHighlightBandHeight (int height) = 0;
};

/**
    A display and a spinner beside it that steps through a list of items, stopping or
    wrapping at the ends. The item list belongs to the owner. Message thread only.
*/
class Selector : public juce::Component, public SpinnerListener
{
public:
    Selector (std::unique_ptr<Spinner> spinner, std::unique_ptr<SelectorDisplay> display, bool wrap);
    ~Selector() override;

    void setSelectedIndex (int index);
    int getSelectedIndex() const { return m_selected; }
    SelectorDisplay* getDisplay() const { return m_display.get(); }
    Spinner* getSpinner() const { return m_spinner.get(); }

    /** A null list is ignored; with fit, the display becomes as wide as the widest item.
        A selection beyond the new list becomes its last item. */
    void setItems (const SelectionItems* items, bool fit);

    /** Display at the left, spinner right of it, both centred vertically. */
    void layout();

    void spinnerUp (Spinner& spinner) override;
    void spinnerDown (Spinner& spinner) override;

private:
    void showSelection();

    std::unique_ptr<Spinner> m_spinner;
    std::unique_ptr<SelectorDisplay> m_display;
    bool m_wrap;
    int m_selected = 0;
    const SelectionItems* m_items = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};
} // namespace Linkora

/*
 * Shows one item of a borrowed list in a display and moves the choice with a spinner.
 * setSelectedIndex and the spinner callbacks write the shared index m_selected, and showSelection
 * then passes that item's text to the display. Setting an index or a list also runs layout, which
 * places both parts and sizes the component; a spinner step does not. Display and spinner may each
 * be null.
 */
#include "Selector.h"

namespace Linkora
{
Selector::Selector (std::unique_ptr<Spinner> spinner, std::unique_ptr<SelectorDisplay> display, bool wrap)
    : m_spinner (std::move (spinner)), m_display (std::move (display)), m_wrap (wrap)
{
    if (m_display != nullptr)
        addAndMakeVisible (*m_display);
    if (m_spinner != nullptr)
    {
        addAndMakeVisible (*m_spinner);
        m_spinner->addListener (this);
    }
    layout();
}

Selector::~Selector()
{
    // The destructor body runs before the members are destroyed, so the spinner still exists here.
    if (m_spinner != nullptr)
        m_spinner->removeListener (this);
}

void Selector::showSelection()
{
    // setSelectedIndex stores its argument unchecked; an index outside the list leaves the
    // display's text as it was.
    if (m_items != nullptr && ! m_items->empty() && m_display != nullptr && m_selected >= 0
        && m_selected < (int) m_items->size())
        m_display->setText ((*m_items)[(size_t) m_selected]->getText());
}

void Selector::setSelectedIndex (int index)
{
    m_selected = index;
    showSelection();
    layout();
}

void Selector::setItems (const SelectionItems* items, bool fit)
{
    if (items == nullptr)
        return;
    // Only the pointer is kept, so the list and its items must outlive their use here.
    m_items = items;
    if (fit && m_display != nullptr)
    {
        float widest = 0.0f;
        for (const auto* item : *items)
            widest = juce::jmax (widest, m_display->getFont().getStringWidthFloat (item->getText()));
        m_display->setTextAreaWidth ((int) std::ceil (widest));
    }
    // Index 7 with a new list of 5 items becomes 4; an empty list gives 0, not -1.
    setSelectedIndex (juce::jmin (m_selected, juce::jmax (0, (int) items->size() - 1)));
}

void Selector::layout()
{
    const int displayWidth = m_display != nullptr ? m_display->getWidth() : 0;
    const int displayHeight = m_display != nullptr ? m_display->getHeight() : 0;
    const int spinnerWidth = m_spinner != nullptr ? m_spinner->getWidth() : 0;
    const int spinnerHeight = m_spinner != nullptr ? m_spinner->getHeight() : 0;
    // A display 20 high beside a spinner 30 high gives height 30, with the display's top at 5 and
    // the spinner's at 0.
    const int height = juce::jmax (displayHeight, spinnerHeight);
    if (m_display != nullptr)
        m_display->setTopLeftPosition (0, (height - displayHeight) / 2);
    if (m_spinner != nullptr)
        m_spinner->setTopLeftPosition (displayWidth, (height - spinnerHeight) / 2);
    setSize (displayWidth + spinnerWidth, height);
}

void Selector::spinnerUp (Spinner&)
{
    const int count = m_items != nullptr ? (int) m_items->size() : 0;
    if (count == 0)
        return;
    // With 5 items, index 4 wraps to 5 % 5 = 0.
    if (m_wrap)
        m_selected = (m_selected + 1) % count;
    else if (m_selected < count - 1)
        ++m_selected;
    showSelection();
}

void Selector::spinnerDown (Spinner&)
{
    const int count = m_items != nullptr ? (int) m_items->size() : 0;
    if (count == 0)
        return;
    if (m_wrap)
        m_selected = m_selected == 0 ? count - 1 : m_selected - 1;
    else if (m_selected > 0)
        --m_selected;
    showSelection();
}
} // namespace Linkora

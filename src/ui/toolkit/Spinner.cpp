/*
 * Builds up to two image buttons, stacks them and turns their clicks into up or down steps for the
 * registered listeners. Clicks pass through notify(), which is public, so a step can also be sent
 * without a click. A missing button is a null pointer, which the loops over both skip.
 */
#include "Spinner.h"

namespace Linkora
{
Spinner::Spinner (const juce::String& name, const ImagePair& up, const ImagePair& down)
    : juce::Component (name)
{
    m_up = makeButton (name + "-up", up);
    m_down = makeButton (name + "-down", down);
    int height = 0, width = 0;
    for (auto* button : { m_up.get(), m_down.get() })
        if (button != nullptr)
        {
            button->setTopLeftPosition (0, height);
            height += button->getHeight();
            width = button->getWidth();
        }
    setSize (width, height);
}

Spinner::~Spinner()
{
    for (auto* button : { m_up.get(), m_down.get() })
        if (button != nullptr)
            button->removeListener (this);
}

std::unique_ptr<juce::ImageButton> Spinner::makeButton (const juce::String& name, const ImagePair& images)
{
    if (! images.first.isValid())
        return nullptr;
    auto button = std::make_unique<juce::ImageButton> (name);
    const juce::Image& pressed = images.second.isValid() ? images.second : images.first;
    button->setImages (true, false, true, images.first, 1.0f, {}, {}, 1.0f, {}, pressed, 1.0f, {});
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void Spinner::notify (bool up)
{
    m_listeners.call ([this, up] (SpinnerListener& l) { up ? l.spinnerUp (*this) : l.spinnerDown (*this); });
}

void Spinner::moveButton (bool downButton, int dx, int dy)
{
    juce::ImageButton* button = downButton && m_up != nullptr && m_down != nullptr ? m_down.get()
                                : m_up != nullptr                                  ? m_up.get()
                                                                                   : m_down.get();
    if (button == nullptr)
        return;
    button->setTopLeftPosition (button->getPosition().translated (dx, dy));
    juce::Rectangle<int> box;
    for (auto* b : { m_up.get(), m_down.get() })
        if (b != nullptr)
            box = box.isEmpty() ? b->getBounds() : box.getUnion (b->getBounds());
    // Sized to the box's right and bottom edges, not its width and height, since the buttons keep
    // their offset from the spinner's origin. Two 20 x 10 buttons with the lower one moved by (5,
    // 3) give a spinner of 25 x 23.
    setSize (box.getRight(), box.getBottom());
}

void Spinner::buttonClicked (juce::Button* button)
{
    // Without an up button m_up is null, which the clicked button never equals, so the click
    // counts as down.
    notify (button == m_up.get());
}
} // namespace Linkora

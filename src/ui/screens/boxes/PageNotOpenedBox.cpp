#include "PageNotOpenedBox.h"

#include "core/Language.h"
#include "ui/toolkit/SimpleMessageBox.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
namespace
{
constexpr int gapAboveAddress = 10;
} // namespace

PageNotOpenedBox::PageNotOpenedBox (juce::Component* owner, const juce::String& url)
    : VornAlertBox (owner, translate (textKey), {}, translate ("ButtonText::OK"), {}, false),
      m_address (std::make_unique<VersionTextEditor> ("page-address"))
{
    setLogKeys (textKey, { "ButtonText::OK" });

    // The address as the text's continuation: the same font and colour, no frame, and it
    // wraps anywhere (an address has no blanks to wrap at).
    const auto font = SimpleMessageBox::getMessageFont();
    auto& field = *m_address;
    field.setMultiLine (true, true);
    VersionTextEditor::styleAsLine (field, font, VornLookAndFeel::colourGrey89);
    // Its text stands where the box's text does: no inner margins.
    field.setIndents (0, 0);
    field.setBorder ({});

    const int width = getWidth() - getTextLeft() - rightMargin;
    field.setSize (width, (int) font.getHeight());
    field.setText (url, false);
    field.setSize (width, field.getTextHeight() + 2);

    // Under the text (or the icon, when it is the taller), the box grown by the field.
    m_addressTop = getHeight() - (getButtonHeight() + heightOverButtons) + iconY + gapAboveAddress;
    addAndMakeVisible (field);
    setSize (getWidth(), getHeight() + field.getHeight() + gapAboveAddress);
}

PageNotOpenedBox::~PageNotOpenedBox() = default;

void PageNotOpenedBox::resized()
{
    VornAlertBox::resized();
    if (m_address != nullptr)
        m_address->setTopLeftPosition (getTextLeft(), m_addressTop);
}
} // namespace Linkora

/*
 * Stacks the two texts from the top in the constructor, each wrapped to the box's width less 30
 * pixels a side, and derives the box's height from where the second one ends.
 */
#include "CalibrationPopupStep2.h"
#include "ui/toolkit/WrappedText.h"
#include "ScreenPlaces.h"

#include "core/Language.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
namespace
{
constexpr int left = 30;
constexpr int top = 37;
} // namespace

CalibrationPopupStep2::CalibrationPopupStep2 (juce::Component* owner)
    : ModalBox ({}, {}, translate ("ButtonText::OK"), owner, false)
{
    const int width = getWidth() - 2 * left;
    m_header = std::make_unique<WrappedText> (translate ("CalibrationPopupStep2::congratulations-header"),
                                              *ThemeFonts::shared (ThemeFonts::Shared::gothamBold16), VornLookAndFeel::colourTextGrey);
    m_header->setWidthAndFitHeight (width);
    m_header->setTopLeftPosition (left, top);
    addAndMakeVisible (*m_header);

    m_body = std::make_unique<WrappedText> (translate ("CalibrationPopupStep2::congratulations-body"),
                                            *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14a), VornLookAndFeel::colourTextGrey);
    m_body->setWidthAndFitHeight (width);
    m_body->setTopLeftPosition (left, m_header->getBottom() + 13);
    addAndMakeVisible (*m_body);

    // Comes last because the body's bottom is known only after both texts are wrapped; a longer
    // translation makes the box taller.
    setSize (getWidth(), m_body->getBottom() + 63 + getButtonHeight());
}

// Defined here, where WrappedText is a complete type: unique_ptr cannot delete through the
// header's forward declaration.
CalibrationPopupStep2::~CalibrationPopupStep2() = default;

void CalibrationPopupStep2::visibilityChanged()
{
    // Also called when the box is hidden, hence the test.
    if (isShowing())
        ScreenPlaces::log ("congratulations box", { { "ok", getRightButton() } });
}
} // namespace Linkora

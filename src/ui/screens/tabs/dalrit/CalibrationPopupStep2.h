#pragma once

#include "ui/toolkit/ModalBox.h"

#include <memory>

namespace Linkora
{
class WrappedText;

/** The congratulations after the one-box calibration was applied; OK ends it with 2. Message thread. */
class CalibrationPopupStep2 : public ModalBox
{
public:
    explicit CalibrationPopupStep2 (juce::Component* owner);
    ~CalibrationPopupStep2() override;

    void paintContent (juce::Graphics&) override {}
    void visibilityChanged() override;

private:
    std::unique_ptr<WrappedText> m_header, m_body;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPopupStep2)
};
} // namespace Linkora

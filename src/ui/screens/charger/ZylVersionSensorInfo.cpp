/*
 * Stacks two text fields it owns into one component, so the version box can place, show and hide a
 * puck's texts together.
 */
#include "ZylVersionSensorInfo.h"

namespace Linkora
{
ZylVersionSensorInfo::ZylVersionSensorInfo (std::unique_ptr<VersionTextEditor> firmware, std::unique_ptr<VersionTextEditor> serial)
    : m_firmware (std::move (firmware)), m_serial (std::move (serial))
{
    m_firmware->setTopLeftPosition (0, 0);
    m_serial->setTopLeftPosition (0, m_firmware->getHeight() + 2);
    addAndMakeVisible (*m_firmware);
    addAndMakeVisible (*m_serial);
    setSize (m_serial->getWidth(), m_serial->getBottom());
}

ZylVersionSensorInfo::~ZylVersionSensorInfo() = default;

void ZylVersionSensorInfo::setLines (const juce::String& firmware, const juce::String& serial)
{
    m_firmware->setText (firmware, false);
    m_serial->setText (serial, false);
}
} // namespace Linkora

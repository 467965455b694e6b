#pragma once

#include "ui/screens/boxes/VersionTextEditor.h"

#include <memory>

namespace Linkora
{
/**
    One puck's row in the charger's version box: its firmware line over its serial line, each
    a selectable text as the box's other lines are. Message thread.
*/
class ZylVersionSensorInfo : public juce::Component
{
public:
    /** Takes the two lines as the box made them; the row is as large as they are together. */
    ZylVersionSensorInfo (std::unique_ptr<VersionTextEditor> firmware, std::unique_ptr<VersionTextEditor> serial);
    ~ZylVersionSensorInfo() override;

    /** Shows new texts; the row keeps its size. */
    void setLines (const juce::String& firmware, const juce::String& serial);

    juce::TextEditor& getFirmwareField() noexcept { return *m_firmware; }
    juce::TextEditor& getSerialField() noexcept { return *m_serial; }

private:
    std::unique_ptr<VersionTextEditor> m_firmware, m_serial;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylVersionSensorInfo)
};
} // namespace Linkora

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A read-only line of the version box that the user can select and copy. It keeps its
    tooltip text only (the box shows no tooltips) and drops its selection when it loses the
    focus, so that no stale highlight stays behind once the user has clicked elsewhere.
*/
class VersionTextEditor : public juce::TextEditor
{
public:
    explicit VersionTextEditor (const juce::String& name = {}) : juce::TextEditor (name) {}

    /** Makes an editor a line of text to select and copy: read-only, no caret, frame or
        scroll bars, the font and text colour given, "Copy" in its menu. */
    static void styleAsLine (juce::TextEditor& editor, const juce::Font& font, juce::Colour colour);

    void setTooltip (const juce::String& text) override { m_tooltip = text; }
    juce::String getTooltip() override { return m_tooltip; }
    void focusLost (FocusChangeType cause) override;

private:
    juce::String m_tooltip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionTextEditor)
};
} // namespace Linkora

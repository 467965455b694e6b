#pragma once

#include "TabEntry.h"

namespace Linkora
{
/**
    A settings page that is not built yet: an empty page with its caption. Each family's real
    tabs take its place one by one, each by changing its line in the family's tab factory.
*/
class CaptionOnlyTab : public LinkoraTab
{
public:
    CaptionOnlyTab (const VornTheme* theme, const juce::String& name, const juce::String& captionKey);
    void paint (juce::Graphics& g) override;

    /** The maker for an entry whose tab is not built yet. */
    static std::unique_ptr<LinkoraTab> make (const VornTheme* theme, const TabEntry& entry);

private:
    juce::String m_captionKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionOnlyTab)
};
} // namespace Linkora

#include "DataSyncTab.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/SitRep.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ThemeFonts.h"

namespace Linkora
{
static constexpr const char* kLogSource = "DataSyncTab";

juce::uint32 DataSyncTab::pendingFlags()
{
    auto* changes = UserInfoChanges::get();
    return changes != nullptr ? changes->pending() : 0;
}

bool DataSyncTab::dropFailedChange (const SitRep& report, const char* target, juce::uint32 flags)
{
    // The band's model addresses a failed change to the tab that made it (mode 3).
    if (report.mode != Wristband::reportForSettingsTab || report.thirdText != target)
        return false;
    if (auto* changes = UserInfoChanges::get())
    {
        changes->clearFailure();
        changes->remove (flags);
    }
    return true;
}

bool DataSyncTab::commitChanges()
{
    if (getScreenHost().getAttachedDevice() == nullptr)
        return false;
    if (m_changes != 0)
    {
        // Without a taker the edits stay pending rather than vanish.
        auto* changes = UserInfoChanges::get();
        if (changes == nullptr)
            return false;
        changes->add (m_changes);
    }
    m_changes = 0;
    if (m_saveButton != nullptr)
        m_saveButton->setEnabled (false);
    return true;
}

void DataSyncTab::entryRefused (const char* what, const char* messageKey)
{
    LK_LOG (LogInfo, "%s refused: %s\n", what, messageKey);
    // "Saved" would now speak of an earlier save as if of this one.
    getScreenHost().updateReadyStatus();
}

void DataSyncTab::showMessage (juce::Label& label, const char* messageKey)
{
    label.setText (translate (messageKey), juce::dontSendNotification);
    const auto font = label.getFont();
    label.setSize (font.getStringWidth (label.getText()) + 2, ThemeFonts::oneLineLabelHeight (font, label.getText(), 2));
    label.setVisible (true);
}
} // namespace Linkora

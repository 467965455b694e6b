#include "DataSyncTab.h"
#include "core/SitRep.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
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
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    if (devices == nullptr || devices->getCurrentDevice() == nullptr)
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
} // namespace Linkora

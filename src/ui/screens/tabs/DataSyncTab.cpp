#include "DataSyncTab.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
namespace
{
SyncFlagsSink& sink()
{
    static SyncFlagsSink registered;
    return registered;
}
} // namespace

void setSyncFlagsSink (SyncFlagsSink newSink) { sink() = std::move (newSink); }

bool DataSyncTab::commitChanges()
{
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    if (devices == nullptr || devices->getCurrentDevice() == nullptr)
        return false;
    if (m_changes != 0)
    {
        // Without a taker the edits stay pending rather than vanish.
        if (! sink())
            return false;
        sink() (m_changes);
    }
    m_changes = 0;
    if (m_saveButton != nullptr)
        m_saveButton->setEnabled (false);
    return true;
}
} // namespace Linkora

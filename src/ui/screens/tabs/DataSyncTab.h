#pragma once

#include "LinkoraTab.h"
#include "UserInfoChanges.h"
#include "models/Wristband.h"

namespace Linkora
{
/** The sync flags a data-sync tab collects: what must go to the web service on the next
    pass. They are the wristband's pending-change bits. */
namespace SyncFlag
{
constexpr juce::uint32 currentDailyGoal = Wristband::currentGoalChanged;
constexpr juce::uint32 futureDailyGoal = Wristband::futureGoalChanged;
constexpr juce::uint32 bandName = Wristband::bandNameChanged;
} // namespace SyncFlag

/**
    A tab whose edits must reach the device and the web service. Its controls add sync flags
    as the user edits; saving hands them to the controller, which sends them on its next pass.
    Message thread.
*/
class DataSyncTab : public LinkoraTab
{
public:
    using LinkoraTab::LinkoraTab;

    /** Writes the tab's edits to the device (and commits its flags: commitChanges). */
    virtual void saveToDevice() = 0;
    void save() override { saveToDevice(); }

    void addChange (juce::uint32 flag) { m_changes |= flag; }
    juce::uint32 getChanges() const { return m_changes; }

    /** The save button the tab shows, disabled once its edits are saved; may be null. */
    void setSaveButton (juce::Button* button) { m_saveButton = button; }

    /** The controller's pending flags (0 when none is registered). */
    static juce::uint32 pendingFlags();
    /** A report of a failed change addressed to the tab of that target name ("CustomizeTab",
        "GoalTab") drops the tab's `flags` from the controller's pending set and forgets the
        failure; answers whether the report was for that tab. */
    static bool dropFailedChange (const SitRep& report, const char* target, juce::uint32 flags);

protected:
    /** The common part of saving: only while exactly one device is attached, hands the flags
        (when there are any) to the controller, clears them and disables the save button.
        Answers whether it did; with no single device everything stays as it was. */
    bool commitChanges();
    /** An entry the tab refuses itself (`what` it is, the message key the tab shows by its
        field): nothing is staged or sent, and the header no longer tells of an earlier save
        but of the band again. */
    void entryRefused (const char* what, const char* messageKey);
    /** Shows a refusal message in a label of the tab, sized to its text. */
    static void showMessage (juce::Label& label, const char* messageKey);

private:
    juce::uint32 m_changes = 0;
    juce::Component::SafePointer<juce::Button> m_saveButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataSyncTab)
};
} // namespace Linkora

#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    The controller's pending user-information changes as the settings tabs see them: a set of
    sync flags (SyncFlag) that the controller owns and sends on its next pass. The tabs add
    their saved edits, read the set to show a staged value rather than the committed one, and
    drop their own flags when the change failed. The program registers the controller's at
    start-up; without one nothing is pending and nothing is taken. Message thread.
*/
class UserInfoChanges
{
public:
    virtual ~UserInfoChanges() = default;

    /** Adds flags to the pending set. */
    virtual void add (juce::uint32 flags) = 0;
    /** The pending flags. */
    virtual juce::uint32 pending() const = 0;
    /** Takes flags out of the pending set (a failed change the user must make again). */
    virtual void remove (juce::uint32 flags) = 0;
    /** Forgets that the last push of user information failed, so that nothing waits for a
        retry of a change that was dropped. */
    virtual void clearFailure() = 0;

    /** The registered changes, or null. */
    static UserInfoChanges* get();
    /** Registers the changes the tabs use (null: none); the caller keeps ownership. */
    static void set (UserInfoChanges* changes);
};
} // namespace Linkora

/*
 * Keeps a process-wide table of named actions behind one mutex: registerAction() fills it, and
 * findAction() gives out pointers into it that callers use after the lock is released.
 */
#include "SimActions.h"

#include <map>
#include <mutex>

namespace VornSim
{
namespace
{
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, Action>& registry()
{
    static std::map<std::string, Action> actions;
    return actions;
}
} // namespace

void registerAction (const std::string& name, Action action)
{
    std::lock_guard<std::mutex> guard (registryLock());
    registry()[name] = std::move (action);
}

const Action* findAction (const std::string& name)
{
    // Registered once before any device exists and never removed: the pointer stays valid.
    std::lock_guard<std::mutex> guard (registryLock());
    // A std::map leaves its entries in place when others are added, so a pointer given out earlier
    // survives later registrations under other names.
    const auto it = registry().find (name);
    return it == registry().end() ? nullptr : &it->second;
}

VornResultType failAction (VornAttributeSet_I& result, VornResultType code, const std::string& reason)
{
    result.setAttributeFromSInteger ("error.code", code, VornAccess_All);
    result.setAttributeFromText ("error.reason", reason.c_str(), VornAccess_All);
    return code;
}
} // namespace VornSim

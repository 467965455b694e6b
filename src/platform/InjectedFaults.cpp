/*
 * Keeps two tables under one mutex: faults still due with their remaining counts, and library
 * names with their replacements. Callers can check an atomic count without the lock, then call
 * take, which looks again under the lock and uses up one occurrence.
 */
#include "InjectedFaults.h"

#include <atomic>
#include <map>
#include <mutex>

namespace Linkora::Platform
{
namespace
{
std::mutex faultsLock;
std::atomic<int> armedCount { 0 };   // the size of armedFaults(), for anyArmed()

// Both empty but in tests.
std::map<juce::String, int>& armedFaults()
{
    static std::map<juce::String, int> armed;
    return armed;
}

std::map<juce::String, juce::String>& libraryStandIns()
{
    static std::map<juce::String, juce::String> standIns;
    return standIns;
}
} // namespace

void InjectedFaults::arm (const juce::String& fault, int count)
{
    const std::lock_guard<std::mutex> lock (faultsLock);
    if (count > 0)
        armedFaults()[fault] = count;
    else
        armedFaults().erase (fault);
    // Counts distinct faults, not occurrences: a single fault armed three times stores 1.
    armedCount.store ((int) armedFaults().size());
}

bool InjectedFaults::anyArmed() noexcept
{
    return armedCount.load() > 0;
}

bool InjectedFaults::take (const juce::String& fault)
{
    const std::lock_guard<std::mutex> lock (faultsLock);
    auto& armed = armedFaults();
    const auto found = armed.find (fault);
    if (found == armed.end())
        return false;
    // Armed with 2, a fault drops to 1, then to 0 and is erased, so the third call returns false.
    if (--found->second <= 0)
        armed.erase (found);
    armedCount.store ((int) armed.size());
    return true;
}

void InjectedFaults::replaceLibrary (const juce::String& name, const juce::String& standIn)
{
    const std::lock_guard<std::mutex> lock (faultsLock);
    if (standIn.isNotEmpty())
        libraryStandIns()[name] = standIn;
    else
        libraryStandIns().erase (name);
}

juce::String InjectedFaults::libraryToOpen (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (faultsLock);
    const auto& standIns = libraryStandIns();
    const auto found = standIns.find (name);
    // The returned string is built before the lock is released, so a concurrent replaceLibrary or
    // clearAll cannot pull the entry away mid-copy.
    return found != standIns.end() ? found->second : name;
}

void InjectedFaults::clearAll()
{
    const std::lock_guard<std::mutex> lock (faultsLock);
    armedFaults().clear();
    armedCount.store (0);
    libraryStandIns().clear();
}
} // namespace Linkora::Platform

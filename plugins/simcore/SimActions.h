#pragma once

// Scenario actions that a family's plug-in adds to the engine's own (see SimDevice's
// runAction): a family registers them once, before its first device is built, and a
// scenario names them in a command's "action" like any other.

#include "vorn/VornAttributeSet.h"

#include <json/json.h>

#include <functional>
#include <string>

namespace VornSim
{
/** Arguments of an action: the device's own attributes, its scenario, the command's answer
    in the scenario, the command's input (may be null), the result set to fill and the
    progress reporter. Answers the command's result code. */
struct ActionCall
{
    VornAttributeSet_I& device;
    const Json::Value& scenario;
    const Json::Value& answer;
    VornAttributeSet_I* input;
    VornAttributeSet_I& result;
    const std::function<void (unsigned, unsigned)>& progress;
};

using Action = std::function<VornResultType (const ActionCall&)>;

/** Registers (or replaces) an action under its name. */
void registerAction (const std::string& name, Action action);
/** The registered action of that name, or null. */
const Action* findAction (const std::string& name);

/** Fills a result set's "error.code" and "error.reason"; answers the code. */
VornResultType failAction (VornAttributeSet_I& result, VornResultType code, const std::string& reason);
} // namespace VornSim

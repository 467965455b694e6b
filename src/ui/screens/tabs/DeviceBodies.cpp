#include "DeviceBodies.h"
#include "devices/Device.h"

namespace Linkora
{
namespace
{
/** The attribute whose presence gives the shoe-sensor unit its display tab. */
constexpr const char* workoutLoopAttribute = "device.workoutLoop";
} // namespace

bool hasWorkoutLoop (Device& device) { return device.getAttributeValue (workoutLoopAttribute) != nullptr; }
} // namespace Linkora

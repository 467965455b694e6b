#pragma once

#include "dalrit/DalritBody.h"
#include "kestrow/KestrowBody.h"
#include "ostrel/OstrelBody.h"
#include "torvane/TorvaneBody.h"

namespace Linkora
{
class Device;

/** Whether the shoe-sensor unit has a workout loop (and so the display tab). Which body a
    kind gets is the device-family table's to say. */
bool hasWorkoutLoop (Device& device);
} // namespace Linkora

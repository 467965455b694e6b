#pragma once

#include "core/LinkoraError.h"

namespace Linkora
{
class VornAlertBox;

/** A new alert box for an error pair, or none; the caller runs and deletes it. */
VornAlertBox* showErrorAlert (const LinkoraError& error, const char* deviceName);
} // namespace Linkora

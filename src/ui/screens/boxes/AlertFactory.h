#pragma once

#include "AlertContent.h"

namespace Linkora
{
class Device;
class VornAlertBox;

/**
    The alert factory: a new box for an alert kind (AlertKind, 0 to 16), the device concerned
    (may be null) and its error; the caller runs it with the screen host's runModalBox and deletes it.
    A kind above 16 gives an empty alert with OK. Message thread.
*/
VornAlertBox* showAlert (int kind, Device* device, int errorNumber, int pluginCode);

/** showAlert without an error (factory reset, failed program download). */
VornAlertBox* showDeviceAlert (int kind, Device* device);

/** The alert for an error number (alertKindForError); null for a number no alert speaks of. */
VornAlertBox* showErrorAlert (LinkoraError error, Device* device);

/** What the factory reads of a device for its alerts; empty facts for null. */
AlertDeviceFacts getAlertDeviceFacts (Device* device);
} // namespace Linkora

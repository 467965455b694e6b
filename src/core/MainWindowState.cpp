/*
 * Turns a main window state into readable text by using the state's number as an index into a
 * fixed list.
 */
#include "MainWindowState.h"

#include <iterator>

namespace Linkora
{
const char* getStateName (MainWindowState state)
{
    // Must follow the enumerators' order exactly: ExpectingDevice is 3 and so takes the fourth
    // entry.
    static const char* const names[] = { "Starting", "NoConfigFile", "NoDevice", "ExpectingDevice", "PreparingDevice",
                                         "NewDevice", "MultipleDevices", "ConnectingToInternet", "DownloadingSoftware",
                                         "UpdatingFirmware", "FirmwareUpdated", "UpdatingGpsPatch", "GpsPatchUpdated",
                                         "UploadingWorkouts", "UploadingWorkoutsWithProgress", "CheckingEphemeris",
                                         "UpdatingEphemeris", "CheckingContent", "UpdatingContent", "ContentUpdated",
                                         "ResettingDevice", "DeviceReady", "DeviceError", "FirmwareOsIncompatible",
                                         "ImprintingReady" };
    // A number cast from outside the enum fails the range check and gives "Unknown".
    const int index = (int) state;
    return index >= 0 && index < (int) std::size (names) ? names[index] : "Unknown";
}
} // namespace Linkora

#pragma once

namespace Linkora
{
/** The main window's states, by number. */
enum class MainWindowState
{
    Starting = 0,
    NoConfigFile,
    NoDevice,
    ExpectingDevice,
    PreparingDevice,
    NewDevice,
    MultipleDevices,
    ConnectingToInternet,
    DownloadingSoftware,
    UpdatingFirmware,
    FirmwareUpdated,
    UpdatingGpsPatch,
    GpsPatchUpdated,
    UploadingWorkouts,
    UploadingWorkoutsWithProgress,
    CheckingEphemeris,
    UpdatingEphemeris,
    CheckingContent,
    UpdatingContent,
    ContentUpdated,
    ResettingDevice,
    DeviceReady,
    DeviceError,
    FirmwareOsIncompatible,
    ImprintingReady
};

/** The state's name as the code spells it ("NoDevice"). */
const char* getStateName (MainWindowState state);
} // namespace Linkora

#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/** The program's name: the single-instance lock, the autostart entry, the data folder. */
inline constexpr const char* applicationName = "VornNet Linkora";
inline constexpr const char* applicationVersion = "6.6.21.118";

/** The id against which the configuration document's application records are matched. */
inline constexpr const char* applicationId = "net.vornnet.linkora";

/** The companion daemon that start-up looks for and starts. */
inline constexpr const char* daemonExecutableName = "VornNet Linkora daemon";

/** Default address of the GPS-ephemeris download (the service's host, path and access key). */
inline constexpr const char* defaultSgeeUrl =
    "https://ephemeris.gnss-assist.example/lbs/services/ephemeris/download/1/5d0e8a3c-71f2-4b69-a4d8-2c97e1b05f36/";

/** Default path of the motivational messages, joined to the catalogue's base URL. */
inline constexpr const char* defaultAttaboyUrl = "vornnet/misc/kestrow/attaboys.txt";

/** Software-update type words. */
inline constexpr const char* softwareUpdateMandatory = "mandatory";
inline constexpr const char* softwareUpdateOptional = "optional";

/** Firmware record type words. */
inline constexpr const char* firmwareTypeMain = "main";
inline constexpr const char* firmwareTypeSensor = "sensor";
inline constexpr const char* firmwareTypeNet = "net";

/** Device type of the sensor-puck charger. */
inline constexpr const char* zylDeviceType = "zylbase";
/** Device type of the first-generation wristband. */
inline constexpr const char* torvaneDeviceType = "torvane";

/** The downloaded software installer, set by the software update and started at shutdown. */
juce::File& getDownloadedInstaller();

/** Whether a downloaded installer waits to be started at shutdown. */
bool isInstallerPending();

/** "device.sensor." + (index + 1) + ".": the attribute-key prefix of one sensor puck. */
juce::String makeSensorKeyPrefix (int index);
} // namespace Linkora

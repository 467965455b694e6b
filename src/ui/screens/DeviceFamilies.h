#pragma once

#include "ui/screens/tabs/TabEntry.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Linkora
{
class BodyComponent;
class Device;
class ImprintingOwner;
class ImprintingScreen;
class VornTheme;

/**
    What the window gives one kind of device: its body and tabs, its theme, its set-up screen,
    its support pages and the words of its sync status. One row per kind; the rows are the
    table in DeviceFamilies.cpp, and every screen asks it instead of naming kinds itself.
*/
struct DeviceFamily
{
    /** Makes the family's settings body in `theme` with the tabs its row lists. */
    using BodyMaker = std::unique_ptr<BodyComponent> (*) (const VornTheme* theme, const std::vector<TabEntry>& tabs);
    /** The tabs of the family's body, in order; `hasWorkoutLoop` as the device reports it. The
        one list of them: the body shows what this gives. */
    using TabLister = std::vector<TabEntry> (*) (bool hasWorkoutLoop);
    /** Makes the screen that sets a band up. */
    using SetUpScreenMaker = std::unique_ptr<ImprintingScreen> (*) (Device& band, std::unique_ptr<ImprintingOwner> owner);

    /** Paths on the service's site; null: none. */
    struct HelpPages
    {
        const char* page;
        const char* calibrationPage;  // for the "learnMoreAboutCalibration" key; null: `page`
    };

    /** Message keys of the status panel around a sync. */
    struct StatusTexts
    {
        const char* uploading;
        const char* uploaded;
        const char* noNewData;
    };

    const char* kindName;     // the model's class name, any letter case; null for the row of other kinds
    const char* productName;  // the device type of the plug-in, which is also the configuration's help parameter
    bool isWristband;         // set up through the imprinting screens before anything else
    /** The sensor-puck charger: a body with bays, its charge state instead of a sync result, a
        reset that clears its paired sensors, and a greeting for new pucks. */
    bool isCharger;
    bool hasSensorsToCalibrate;  // the calibration manager's count is asked after each sync
    const char* themeName;       // the theme registry's name of its look
    TabLister tabs;
    BodyMaker makeBody;                // null: a body of another sort (the charger's)
    SetUpScreenMaker makeSetUpScreen;  // null: nothing to set up
    HelpPages help;
    StatusTexts statusTexts;
};

/** The table's lookups. Message thread. */
namespace DeviceFamilies
{
/** The row of a kind (the model's class name, any letter case); a kind the table does not
    know (or none) gets the row of other kinds. */
const DeviceFamily& ofKind (const juce::String& kindName);

/** The row of a kind the table knows; null for any other. */
const DeviceFamily* findKind (const juce::String& kindName);

/** The row whose device type (or configuration help parameter) is `productName`, any letter
    case; null for any other. */
const DeviceFamily* findProduct (const juce::String& productName);

/** The rows of the known kinds, in the table's order. */
const std::vector<DeviceFamily>& knownKinds();

/** The theme the window wears for a kind: the waiting window's for none (empty), ofKind's
    otherwise. Null until the theme registry is built. */
VornTheme* themeFor (const juce::String& kindName);

/** The settings body of a family's row in `theme`, with the tabs the row lists for `device`
    (may be null: no workout loop), or null for a row whose body is of another sort (the
    charger's). */
std::unique_ptr<BodyComponent> makeBody (const DeviceFamily& family, const VornTheme* theme, Device* device);

/** The set-up screen for a band that is not set up yet, or null for any other device. */
std::unique_ptr<ImprintingScreen> makeSetUpScreen (Device* device, std::unique_ptr<ImprintingOwner> owner);
} // namespace DeviceFamilies
} // namespace Linkora

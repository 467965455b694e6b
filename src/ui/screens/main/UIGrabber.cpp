/*
 * Walks through the program's alert boxes and status texts and can save a picture of each as a
 * PNG. Boxes are made one at a time, run in the main window and deleted before the next. Status
 * texts come from a fixed list of steps, and page-down shows the next one. The position in that
 * list, the snapshot counter and the key listener sit in one process-wide state.
 * startStatusCycle() has to come first: until it has switched the cycle on, showNextStatus() shows
 * nothing and just counts up.
 */
#include "UIGrabber.h"
#include "MainWindow.h"

#include "core/DataFolder.h"
#include "core/Language.h"
#include "core/Log.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/boxes/AlertFactory.h"
#include "ui/screens/boxes/RecordsNotSavedBox.h"
#include "ui/screens/boxes/UpdateAlertBox.h"
#include "ui/screens/boxes/VornAlertBox.h"
#include "ui/screens/boxes/VornMultipleDevicesAlertBox.h"
#include "ui/toolkit/ComponentSnapshot.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Linkora
{
static constexpr const char* kLogSource = "UIGrabber";

namespace
{
/** The alerts of the cycle: kind, error number, plug-in code. */
struct AlertEntry
{
    int kind, errorNumber, pluginCode;
};

// A kind may have several entries, as 3 and 7 do. The cycle goes by kind and not by position, so
// 13 is shown before 16 although it is listed after it.
constexpr AlertEntry alertEntries[] = {
    { 0, -1, -1 }, { 1, 41, -1 }, { 2, 45, 1 },  { 3, 68, 1 },  { 3, 68, 2 },   { 4, 52, 99 }, { 5, 49, -1 },
    { 6, 49, -1 }, { 7, 66, 1 },  { 7, 66, 2 },  { 8, -1, -1 }, { 9, 12, -1 },  { 10, 23, 1 }, { 11, 70, -1 },
    { 12, 80, 2 }, { 16, 91, -1 }, { 15, 92, -1 }, { 14, 93, -1 }, { 13, 2020, 1 },
};
// One more than the highest kind in the table, 16. A new kind above that is not reached until this
// is raised.
constexpr int alertKindCount = 17;
constexpr int updateKindCount = 10;
/** What fills an update prompt's notes: only its place in the layout matters. */
constexpr const char* sampleNotes = "Release notes\n* https://members.vornnet.example/linkora/notes";

juce::String tr (const char* key) { return translate (key); }

/** One step of the status cycle: the slots it takes (its own first) and how it shows them. */
struct StatusStep
{
    // A step owns one slot for each key: the first one with three keys starts at 7 and takes 7, 8
    // and 9.
    int firstSlot;
    std::vector<const char*> keys;
    // Reads the keys by position, so a step must list at least as many as its function uses;
    // textWithRetry needs two.
    std::function<void (StatusPanel&, const std::vector<const char*>&)> show;
};

void plainText (StatusPanel& panel, const std::vector<const char*>& keys) { panel.setText (tr (keys[0])); }
void progressText (StatusPanel& panel, const std::vector<const char*>& keys) { panel.setProgressText (tr (keys[0]), 0.5f); }
void textWithRetry (StatusPanel& panel, const std::vector<const char*>& keys)
{
    panel.setTextWithButton (tr (keys[0]), tr (keys[1]));
}

/** The status list: 74 slots in steps; built once. */
const std::vector<StatusStep>& statusSteps()
{
    static const std::vector<StatusStep> steps = [] {
        std::vector<StatusStep> list;
        int slot = 0;
        const auto add = [&] (std::vector<const char*> keys, std::function<void (StatusPanel&, const std::vector<const char*>&)> show) {
            // Counted before the keys are moved away: a moved-from vector may be empty, and the
            // next step would then start on the same slot.
            const int taken = (int) keys.size();
            list.push_back ({ slot, std::move (keys), std::move (show) });
            slot += taken;
        };
        for (const char* key : { "MainWindow::starting-up", "MainWindow::charging", "MainWindow::charged", "MainWindow::no-device-connected",
                                 "MainWindow::device-reset-successful", "MainWindow::gps-patch-updated", "MainWindow::firmware-updated" })
            add ({ key }, plainText);
        // Each result makes two steps of three slots. They differ in which text is up first: the
        // result alone, or the recommendation with its button.
        for (const char* result : { "MainWindow::no-new-workouts", "MainWindow::workouts-successfully-uploaded",
                                    "MainWindow::no-new-torvane-data", "MainWindow::torvane-data-successfully-uploaded" })
            for (bool alternateFirst : { true, false })
                add ({ result, "MainWindow::calibration-recommended", "ButtonText::MORE" },
                     [alternateFirst] (StatusPanel& panel, const std::vector<const char*>& keys) {
                         panel.setAlternatingTextWithButton (tr (keys[0]), tr (keys[1]), tr (keys[2]), alternateFirst);
                     });
        add ({ "MainWindow::downloading-software-update" }, progressText);
        for (const char* key : { "MainWindow::uploading-workouts", "MainWindow::uploading-torvane-data" })
        {
            add ({ key }, plainText);
            add ({ key }, progressText);
        }
        add ({ "MainWindow::checking-ephemeris" }, plainText);
        add ({ "MainWindow::updating-ephemeris" }, progressText);
        add ({ "MainWindow::connecting-to-vornnet" }, plainText);
        for (const char* key : { "MainWindow::connecting-to-vornnet", "MainWindow::updating-gps-patch", "MainWindow::updating-firmware",
                                 "MainWindow::factory-reset-in-progress", "MainWindow::updating-content" })
        {
            const auto alternate = [] (StatusPanel& panel, const std::vector<const char*>& keys) {
                // With an interval of 0 the second text takes over almost at once; the turns after
                // that last laterTurnMs, 2000 ms.
                panel.setAlternatingProgressText (tr (keys[0]), tr (keys[1]), 0, 0.5f);
            };
            add ({ key, "MainWindow::do-not-remove-device" }, alternate);
            add ({ "MainWindow::do-not-remove-device", key }, alternate);
        }
        for (const char* key : { "NetError::Error-returned-from-VornNet", "NetError::Error-VornNet-noticed-bad-SN-or-ID",
                                 "NetError::unexpected-data", "NetError::unexpected-response", "MainWindow::no-internet-connection" })
        {
            add ({ key, "ButtonText::TRY AGAIN" }, textWithRetry);
            add ({ key }, plainText);
        }
        // The groups above take 7, 24, 8, 20 and 15 slots, 74 together. Adding a step means
        // changing statusSlotCount too; the check runs in debug builds.
        jassert (slot == UIGrabber::statusSlotCount);
        return list;
    }();
    return steps;
}

/** The process's state of the tool. */
struct GrabberState
{
    bool statusCycleActive = false;
    bool statusSnapshots = false;
    // The slot to show next, not a position in the list of steps.
    int stepIndex = 0;
    int snapshotCounter = 0;
    // JUCE keeps key listeners as plain pointers, so the catcher has to outlive its registration
    // with the window.
    UIGrabber::KeyCatcher keyCatcher;
};

GrabberState& state()
{
    static GrabberState grabber;
    return grabber;
}

// Slot 8 lies in the step that starts at 7 and gives its second key,
// "MainWindow::calibration-recommended". A slot outside the list gives an empty string.
const char* keyOfSlot (int slot)
{
    for (const auto& step : statusSteps())
        if (slot >= step.firstSlot && slot < step.firstSlot + (int) step.keys.size())
            return step.keys[(size_t) (slot - step.firstSlot)];
    return "";
}

void writePng (const juce::File& file, const juce::Image& image)
{
    // FileOutputStream writes on at the end of an existing file, so an old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file, 16384);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Saves the box, runs it in the main window and deletes it. */
void showAndDelete (juce::Component* made, const juce::String& pictureName, bool snapshots)
{
    // Takes ownership of the box. A null pointer stays null through the cast and ends the call
    // here.
    std::unique_ptr<Modal> box (dynamic_cast<Modal*> (made));
    if (box == nullptr)
        return;
    // The picture comes first, because by the time runModalBox() returns the box has been closed.
    if (snapshots)
        UIGrabber::saveComponentPng (pictureName, box.get());
    MainWindow::getInstance()->runModalBox (box.get());
}
} // namespace

juce::File UIGrabber::preparePngFolder()
{
    // The name is joined on as plain text, so the directory has to end in a separator.
    const juce::File folder (getAppDataDirectory() + "pngs");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

void UIGrabber::saveComponentPng (const juce::String& name, juce::Component* component)
{
    if (component == nullptr || component->getWidth() <= 0 || component->getHeight() <= 0)
        return;
    const auto image = ComponentSnapshot::take (*component, 1.0f, "a snapshot of the window");
    // Without an image nothing is written, and an older picture of that name stays.
    if (! image.isValid())
        return;
    writePng (preparePngFolder().getChildFile (name + ".png"), image);
}

void UIGrabber::cycleThroughAlertBoxes (bool snapshots)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (snapshots)
        preparePngFolder();
    const auto device = getScreenHost().getAttachedDevice();
    // Kinds count from 0 and pictures from 1: kind 0 is saved as "alert-box-1".
    for (int kind = 0; kind < alertKindCount; ++kind)
        for (const auto& entry : alertEntries)
            if (entry.kind == kind)
                showAndDelete (showAlert (kind, device.get(), entry.errorNumber, entry.pluginCode), "alert-box-" + juce::String (kind + 1),
                               snapshots);
    // Kind 5 is the one prompt given an error number, 34; its picture is "update-box-6".
    for (int kind = 0; kind < updateKindCount; ++kind)
        showAndDelete (runUpdateAlert (kind, kind == 5 ? 34 : -1, device.get(), sampleNotes, false),
                       "update-box-" + juce::String (kind + 1), snapshots);
    const juce::File dataFolder (getAppDataDirectory());
    // The reason is handed straight to the box, so no write has to fail for it to be shown.
    for (const auto& [reason, name] : { std::pair { WriteFailureReason::noSpace, "no-space" },
                                        std::pair { WriteFailureReason::noPermission, "no-permission" },
                                        std::pair { WriteFailureReason::other, "other" } })
        showAndDelete (new RecordsNotSavedBox (MainWindow::getInstance(), reason, dataFolder),
                       juce::String ("records-not-saved-box-") + name, snapshots);
    // The last of the cycle: the snapshot walks know the cycle's end by its picture.
    showAndDelete (new VornMultipleDevicesAlertBox (MainWindow::getInstance()), "multiple-devices-alert-box", snapshots);
}

// Gets the cycle ready without showing a text; the first one comes with the next showNextStatus().
// The step index is left alone, so a second start carries on where the last one stopped. With no
// device attached nothing happens.
void UIGrabber::startStatusCycle (bool snapshots)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (getScreenHost().getAttachedDevice() == nullptr)
        return;
    auto* window = MainWindow::getInstance();
    window->setProgress (0.5);
    auto& grabber = state();
    grabber.statusCycleActive = true;
    grabber.statusSnapshots = snapshots;
    // Removing a listener that is not registered does nothing, so a first start and a restart both
    // leave the catcher registered once.
    window->removeKeyListener (&grabber.keyCatcher);
    window->addKeyListener (&grabber.keyCatcher);
    // Page-down counts only when it comes from the window itself, so the window needs the focus.
    window->grabKeyboardFocus();
}

bool UIGrabber::showNextStatus()
{
    auto& grabber = state();
    if (grabber.statusCycleActive)
    {
        for (const auto& step : statusSteps())
        {
            // Only a step's first slot matches. An index inside a step shows nothing and is
            // counted up until the next step begins.
            if (step.firstSlot != grabber.stepIndex)
                continue;
            LK_LOG (LogDebug, "showing '%s'\n", step.keys[0]);
            step.show (MainWindow::getInstance()->getStatusPanel(), step.keys);
            // Leaves the index on the step's last slot, and the increment below moves it to the
            // next step: for the step at 7 with three keys, 9 and then 10.
            grabber.stepIndex = step.firstSlot + (int) step.keys.size() - 1;
            if (grabber.statusSnapshots)
                saveSnapshot (step.firstSlot, step.firstSlot);
            break;
        }
    }
    ++grabber.stepIndex;
    return true;
}

juce::String UIGrabber::statusPictureName (int slot)
{
    // Puts the slot in front, since steps can share a text: slots 7 and 10 have the same key. A
    // text "50% done" at slot 3 becomes "3-50-_done".
    return juce::String (slot) + "-" + translate (keyOfSlot (slot)).replace ("%", "-").replace (" ", "_").replace ("::", "-");
}

void UIGrabber::saveSnapshot (int slot, int index)
{
    auto* window = MainWindow::getInstanceWithoutCreating();
    if (window == nullptr)
        return;
    // The index just picks the kind of name: -1 takes the next number and ignores the slot, any
    // other value names the picture after the slot.
    const auto name = index == -1 ? "snapshot-" + juce::String (state().snapshotCounter++) : statusPictureName (slot);
    saveComponentPng (name, window);
}

int UIGrabber::getStepIndex() { return state().stepIndex; }
bool UIGrabber::isStatusCycleActive() { return state().statusCycleActive; }

void UIGrabber::resetForTests()
{
    auto& grabber = state();
    // With no window there is nothing to unhook, and the state is still cleared.
    if (auto* window = MainWindow::getInstanceWithoutCreating())
        window->removeKeyListener (&grabber.keyCatcher);
    grabber.statusCycleActive = grabber.statusSnapshots = false;
    grabber.stepIndex = grabber.snapshotCounter = 0;
}

bool UIGrabber::KeyCatcher::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    auto* window = MainWindow::getInstanceWithoutCreating();
    if (key == juce::KeyPress::pageDownKey && origin == window)
    {
        // The last step is slot 73 and leaves the index at 74. The next page-down then takes the
        // catcher off the window and is passed on as unhandled; CTRL + S stops working with it
        // until the cycle is started again.
        if (state().stepIndex < statusSlotCount)
        {
            showNextStatus();
            return true;
        }
        window->removeKeyListener (this);
        return false;
    }
    // Unlike page-down, this is taken whichever component the key came from.
    if (key == juce::KeyPress::createFromDescription ("CTRL + S"))
    {
        saveSnapshot (0, -1);
        return true;
    }
    return false;
}
} // namespace Linkora

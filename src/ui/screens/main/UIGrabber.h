#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A tool for checking translations and layouts, driven by options: it shows every standard
    alert, every update prompt and the multiple-devices alert one after the other, steps the
    main window's status panel through every status message on Page Down, and saves these
    views as PNG files into the "pngs" folder of the data folder. Ctrl+S saves the main window.

    The main window starts it when a device is ready. Message thread only; the state is the
    process's (the status cycle runs once per process).
*/
class UIGrabber
{
public:
    /** The number of status slots: a step takes its own slot and those of its arguments. */
    static constexpr int statusSlotCount = 74;

    /** Shows each alert, update prompt and the multiple-devices alert in turn, modally in the
        main window, saving each first when `snapshots`. */
    static void cycleThroughAlertBoxes (bool snapshots);

    /** Arms the status cycle (only with exactly one device attached): Page Down on the main
        window then shows the next status, saving a picture of it when `snapshots`. */
    static void startStatusCycle (bool snapshots);

    /** Shows the status step at the step index and moves past it; true. */
    static bool showNextStatus();

    /** Saves the main window as "<slot>-<key>.png", or "snapshot-<n>.png" for index -1. */
    static void saveSnapshot (int slot, int index);

    /** Saves one component as "<name>.png" in the PNG folder; nothing for none. */
    static void saveComponentPng (const juce::String& name, juce::Component* component);

    /** The PNG folder, created when missing. */
    static juce::File preparePngFolder();

    /** The file name a status slot's picture gets (without ".png"). */
    static juce::String statusPictureName (int slot);

    /** The step index: the slot the next Page Down shows. */
    static int getStepIndex();
    static bool isStatusCycleActive();

    /** Back to the state of a new process (tests). */
    static void resetForTests();

    /** Page Down and Ctrl+S on the main window. */
    class KeyCatcher : public juce::KeyListener
    {
    public:
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    };
};
} // namespace Linkora

#pragma once

// What the picture tools share: the output folder from the command line, a stage in the main
// window's colour, saving a component as PNG files (at the scales asked for), a modal box
// placed on a stage with room for its shadow, and a language's index in the locale table.

#include "core/VornLocale.h"
#include "ui/toolkit/ModalBox.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>

namespace Linkora::Pictures
{
inline const juce::Colour windowColour (251, 251, 250);

/** The folder a tool's one argument names (relative to the working folder), made if missing;
    none, with the usage or the failure printed, when there is no such argument or no folder. */
inline std::optional<juce::File> outputFolder (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return std::nullopt;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return std::nullopt;
    }
    return folder;
}

/** A picture tool's whole run: the output folder from its one argument, the toolkit set up,
    then `draw` into the folder. The process's exit code: 2 for a wrong command line or no
    folder, 1 when `draw` failed. */
inline int runPictureTool (int argc, char** argv, const std::function<bool (const juce::File&)>& draw)
{
    const auto output = outputFolder (argc, argv);
    if (! output)
        return 2;
    juce::ScopedJuceInitialiser_GUI gui;
    return draw (*output) ? 0 : 1;
}

/** A background the size of what it shows, in the main window's colour. */
struct Stage : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (windowColour); }
};

/** Saves `name`.png (and `name`@2x.png for scale 2) into the folder and prints each path. */
inline bool save (const juce::File& folder, const juce::String& name, juce::Component& component,
                  std::initializer_list<float> scales = { 1.0f, 2.0f })
{
    bool ok = true;
    for (const float scale : scales)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
        const auto file = folder.getChildFile (name + (scale > 1.0f ? "@2x.png" : ".png"));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        ok = ok && out.openedOk() && png.writeImageToStream (image, out);
        std::printf ("%s\n", file.getFullPathName().toRawUTF8());
    }
    return ok;
}

/** A box placed on a stage with room for its shadow (it leaves the desktop for that). */
inline bool saveBox (const juce::File& folder, const juce::String& name, ModalBox& box, int margin = 30,
                     std::initializer_list<float> scales = { 1.0f, 2.0f })
{
    Stage stage;
    stage.setSize (box.getWidth() + 2 * margin, box.getHeight() + 2 * margin);
    box.removeFromDesktop();
    stage.addAndMakeVisible (box);
    box.setTopLeftPosition (margin, margin);
    const bool ok = save (folder, name, stage, scales);
    stage.removeChildComponent (&box);
    return ok;
}

/** The index of a language code ("de", "zh_CN") in the locale table; 0 (English) when unknown. */
inline int languageIndex (const char* code)
{
    const auto& table = VornLocale::getLanguageTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (juce::String (table[i].code) == code)
            return (int) i;
    return 0;
}
} // namespace Linkora::Pictures

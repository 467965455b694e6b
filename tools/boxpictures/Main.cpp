// Draws the modal box, the message and image boxes, wrapped texts in a Latin and a CJK
// language and the progress bar into PNG files, at 1x and 2x, for a look before and after a
// change. Usage: linkora-box-pictures <output folder>

#include "../picturesupport/PictureSaving.h"
#include "core/VornLocale.h"
#include "ui/toolkit/AutowrapLabel.h"
#include "ui/toolkit/ImageModalBox.h"
#include "ui/toolkit/SimpleMessageBox.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>
#include <functional>

namespace
{
using namespace Linkora;

using Pictures::languageIndex;
using Pictures::save;
using Pictures::saveBox;
using Pictures::Stage;

/** A prompt with every kind of button and a text. */
class Prompt : public SimpleMessageBox
{
public:
    Prompt() : SimpleMessageBox ("REPORT", "LATER", "UPDATE", nullptr, false,
                                 "A firmware update is available for your band. Install it now? "
                                 "The band stays connected while it updates.")
    {
        setHelpButton ("HELP", "firmware");
    }
};

bool saveWrapped (const juce::File& folder, const char* language, const juce::String& text, const juce::Font& font)
{
    VornLocale::initGettext (languageIndex (language));
    Stage stage;
    stage.setSize (260, 160);
    AutowrapLabel label (text, font, juce::Colour (89, 89, 89));
    label.setBounds (20, 20, 220, 120);
    stage.addAndMakeVisible (label);
    const bool ok = save (folder, juce::String ("autowrap-") + language, stage);
    VornLocale::initGettext (0);
    return ok;
}

/** A face with Chinese glyphs, found through fontconfig and loaded from its file (JUCE does
    not list the collection files CJK faces come in); the default face when there is none. */
juce::Font cjkFont()
{
    juce::ChildProcess match;
    if (match.start (juce::StringArray { "fc-match", "-f", "%{file}", "sans:lang=zh-cn" }))
    {
        const juce::File file (match.readAllProcessOutput().trim());
        juce::MemoryBlock data;
        if (file.existsAsFile() && file.loadFileAsData (data))
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()))
                return juce::Font (typeface).withHeight (15.0f);
    }
    std::fprintf (stderr, "no face with Chinese glyphs found: the default face is used\n");
    return juce::Font (15.0f);
}
} // namespace

int main (int argc, char** argv)
{
    return Pictures::runPictureTool (argc, argv, [] (const juce::File& folder) {
        VornLocale::initGettext (0);  // the button texts from the catalogues beside the tool
        VornFonts::initialise();      // the program's own faces, as the boxes show them to a user
        bool ok = true;

        {
            Prompt prompt;
            ok = saveBox (folder, "modal-box", prompt) && ok;
        }
        {
            SimpleMessageBox message (nullptr, "Your settings were saved to the band.");
            ok = saveBox (folder, "message-box", message) && ok;
        }
        {
            juce::Image picture (juce::Image::ARGB, 480, 260, true);
            {
                juce::Graphics g (picture);
                g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3a7bd5), 0.0f, juce::Colour (0xff00d2ff), 260.0f));
                g.fillRoundedRectangle (picture.getBounds().toFloat(), 10.0f);
                g.setColour (juce::Colours::white);
                g.setFont (juce::Font (28.0f, juce::Font::bold));
                g.drawText ("Welcome", picture.getBounds().withTrimmedBottom (80), juce::Justification::centred);
            }
            ImageModalBox image (picture, "GOT IT", nullptr);
            ok = saveBox (folder, "image-box", image) && ok;
        }

        ok = saveWrapped (folder, "en", "Plug your band into a USB port of this computer to sync your activity.\n"
                                        "Keep it plugged in until the sync is done.",
                           ThemeFonts::shared (ThemeFonts::Shared::gothamBook14a)->withHeight (15.0f)) && ok;
        ok = saveWrapped (folder, "zh_CN", juce::String::fromUTF8 ("\xe8\xaf\xb7\xe5\xb0\x86\xe6\x89\x8b\xe7\x8e\xaf\xe6\x8f\x92\xe5\x85\xa5"
                                                                   "\xe8\xae\xa1\xe7\xae\x97\xe6\x9c\xba\xe7\x9a\x84 USB \xe7\xab\xaf"
                                                                   "\xe5\x8f\xa3\xef\xbc\x8c\xe4\xbb\xa5\xe5\x90\x8c\xe6\xad\xa5\xe6\x82"
                                                                   "\xa8\xe7\x9a\x84\xe6\xb4\xbb\xe5\x8a\xa8\xe6\x95\xb0\xe6\x8d\xae\xe3\x80\x82"),
                           cjkFont()) && ok;

        {
            Stage stage;
            stage.setSize (260, 100);
            VornProgressBar bars[3];
            const float values[3] = { 0.0f, 0.35f, 1.0f };
            for (int i = 0; i < 3; ++i)
            {
                stage.addAndMakeVisible (bars[i]);
                bars[i].setBounds (20, 20 + 25 * i, 220, bars[i].getHeight());
                bars[i].setProgress (values[i]);
                while (bars[i].getShownValue() < values[i])
                    bars[i].step();
            }
            ok = save (folder, "progress-bar", stage) && ok;
        }
        VornFonts::shutdown();
        return ok;
    });
}

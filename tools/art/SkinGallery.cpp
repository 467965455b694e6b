// Draws the skinned widgets of each theme into a PNG file, for review: the window's header
// and body, the side navigation, the footer, push buttons in each state, fields, toggles.
//
//   linkora_skin_gallery <folder>     writes widgets-<theme>.png
#include "EditorGallery.h"
#include "core/Language.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/BatteryIndicator.h"
#include "ui/toolkit/FormattedText.h"
#include "ui/toolkit/LineWithLink.h"
#include "ui/toolkit/MultilineTextComponent.h"
#include "ui/toolkit/RollerScroller.h"
#include "ui/toolkit/SpeechBubble.h"
#include "ui/toolkit/VornFadingLabel.h"
#include "ui/toolkit/VornTout.h"

#include <cstdio>

namespace
{
using namespace Linkora;

constexpr int editorRowsHeight = 260;  // room for drawEditorGallery under the buttons

// Renders the component off screen, without a window or parent. The snapshot covers the local
// bounds, so the component's own position plays no part and x and y alone decide where it lands.
// It must already have its size, since empty bounds leave nothing to draw.
void place (juce::Graphics& g, juce::Component& c, int x, int y)
{
    g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds()), x, y);
}

// Draws four pictures in a row, 8 pixels apart: normal, over, down and disabled. A button 100 wide
// at x = 20 is drawn at 20, 128, 236 and 344. It is left normal and enabled, so the caller can
// draw it again.
void drawStates (juce::Graphics& g, juce::Button& button, int x, int y)
{
    const juce::Button::ButtonState states[] = { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown };
    for (const auto state : states)
    {
        button.setState (state);
        place (g, button, x, y);
        x += button.getWidth() + 8;
    }
    // The loop ends in the down state; the disabled picture has to start from normal.
    button.setState (juce::Button::buttonNormal);
    button.setEnabled (false);
    place (g, button, x, y);
    button.setEnabled (true);
}

/** The display widgets in a strip of `displayStripHeight` at y: batteries at every level,
    text components, the tooltip, speech bubbles, the fading label and the roller scroller
    at points of their animations. */
constexpr int displayStripHeight = 240;

void drawDisplayWidgets (juce::Graphics& g, const VornTheme& theme, int y)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, y, 721, displayStripHeight);

    unsigned int level = 0;
    // The battery reads its level through this callback, which refers to the loop's own variable.
    // That variable must therefore be declared first, and refresh() is what makes the widget
    // follow each new value.
    BatteryIndicator battery (theme, [&level] { return level; });
    // The step is taken after the body has run, so it uses the width the battery has after
    // refresh(). A battery of width 0 is not drawn and moves x by just the 8 pixel gap.
    for (int x = 20; level < (unsigned int) BatteryIndicator::levelCount; ++level, x += battery.getWidth() + 8)
    {
        battery.refresh();
        if (battery.getWidth() > 0)
            place (g, battery, x, y + 10);
    }

    FormattedText formatted ("Walk <red>ten thousand steps</red> a day and your band fills its bar.", 220);
    // The three texts are stacked by their measured heights with 10 pixels between them. If the
    // first is 30 high and the second 45, they stand at y + 40, y + 80 and y + 135.
    place (g, formatted, 20, y + 40);
    MultilineTextComponent multiline ("Charge the band for two hours before its first sync, then wear it all day.", 220);
    place (g, multiline, 20, y + 50 + formatted.getHeight());
    LineWithLink line ("gallery-line", "For more help visit", "any day of the week.", *theme.getCaptionFont(),
                       juce::Colour (89, 89, 89), " ", "https://127.0.0.1/help", "our support pages",
                       *theme.getCaptionFont(), juce::Colours::blue, juce::Colours::red);
    line.setSize (220, 40);
    place (g, line, 20, y + 60 + formatted.getHeight() + multiline.getHeight());

    VornTout tip ("Your band counts steps while you wear it.", theme);
    // A tooltip without a size is left out, and its place stays white.
    if (tip.getWidth() > 0 && tip.getHeight() > 0)
    {
        tip.setArrowOffset (22);
        place (g, tip, 260, y + 10);
    }

    SpeechBubble left (true, 12.0f, 20.0f, 0), right (false, 12.0f, 20.0f, 30);
    left.setSize (130, 90);
    right.setSize (130, 90);
    place (g, left, 260, y + 120);
    place (g, right, 400, y + 120);

    // The fading label at its start, halfway and at its end.
    const juce::Colour start (0xff1a8f2a), end (0x00999999);
    VornFadingLabel fading ("gallery-fading", "Profile saved", start, end);
    fading.setFont (*theme.getCaptionFont());
    fading.setSize (120, 24);
    for (int i = 0; i < 3; ++i)
    {
        // The fractions are 0, 0.5 and 1. The cast matters: in whole numbers 1 / 2 would be 0 and
        // the middle row would repeat the start. The end colour has an alpha of 0.
        fading.setColour (juce::Label::textColourId, VornFadingLabel::colourAt (start, end, (float) i / 2.0f));
        place (g, fading, 540, y + 120 + i * 28);
    }

    // The roller scroller at a third of its roll, and halfway through its slide.
    juce::Image screens[3];
    const juce::Colour screenColours[] = { juce::Colour (0xff303a46), juce::Colour (0xff2a7fd4), juce::Colour (0xffe07b1f) };
    for (int i = 0; i < 3; ++i)
    {
        screens[i] = juce::Image (juce::Image::ARGB, 64, 48, true);
        juce::Graphics sg (screens[i]);
        sg.fillAll (screenColours[i]);
        sg.setColour (juce::Colours::white);
        sg.drawText (juce::String (i + 1), screens[i].getBounds(), juce::Justification::centred);
    }
    // A hand-set clock: the roller sees time move only when this variable is changed, so the same
    // points of the animation are drawn on every run, however fast the machine is.
    juce::uint32 now = 0;
    RollerScroller roller ([&now] { return now; });
    roller.setSize (64, 48);
    // The roller is given pointers to the pictures. The array is declared before the roller and so
    // outlives it.
    roller.setSlideInImage (&screens[2]);
    roller.startRoll (&screens[0], true);
    now = RollerScroller::passMs;
    // The first roll is brought to its end here. The snapshot that follows is thrown away; it is
    // taken for the painting it causes.
    roller.tick();
    (void) roller.createComponentSnapshot (roller.getLocalBounds());  // shows the first screen
    // The second roll starts at a fresh time, so moving the clock on by passMs / 3 puts it a third
    // of the way through.
    now = 10000;
    roller.startRoll (&screens[1], true);
    now += RollerScroller::passMs / 3;
    roller.tick();
    place (g, roller, 640, y + 10);
    // A third of a pass plus a whole one lies beyond the end of the roll. The next two ticks run
    // at the same clock time because each one makes a single change of phase.
    now += RollerScroller::passMs;
    roller.tick();  // the roll ends
    roller.tick();  // the pause starts
    // One millisecond more than the pause, so that it is clearly over when the tick looks at the
    // clock.
    now += RollerScroller::pauseMs + 1;
    roller.tick();  // the slide starts
    now += RollerScroller::passMs / 2;
    roller.tick();
    place (g, roller, 640, y + 70);
}

// Paints one theme's picture from top to bottom, each part placed from the measured size of those
// before it. The name must be in the registry, which has to be built by then, because the theme is
// used at once. An empty key list gives a picture without navigation buttons.
juce::Image gallery (const char* themeName, const std::vector<const char*>& sideKeys)
{
    auto* theme = findTheme (themeName);
    // The height is 620 + 240 + 260 = 1120: window and buttons, then the display strip from 620,
    // then the editor rows from 860. The software image type keeps the pixels in ordinary memory.
    juce::Image image (juce::Image::RGB, 721, 620 + displayStripHeight + editorRowsHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (214, 214, 214));

    // The window: header, then the body beside the side navigation.
    g.drawImageAt (theme->getHeaderImage(), 0, 0);
    const int top = theme->getHeaderImage().getHeight();
    g.setColour (juce::Colours::white);
    g.fillRect (0, top, 721, 329);
    // The body bounds are measured from under the header, hence the shift by its height.
    const auto body = theme->getBodyBounds().translated (0, top);
    g.drawImageAt (theme->getBodyImage(), body.getX(), body.getY());
    if (theme->getHeaderShadowImage().isValid())
        g.drawImageAt (theme->getHeaderShadowImage(), 0, top);
    if (auto* caption = theme->getCaptionComponent())
        place (g, *caption, caption->getX(), top + 250);

    // The navigation stands centred in the room left of the body.
    const int navX = (body.getX() - theme->getSideNavBounds().getWidth()) / 2;
    int y = top + navX;
    for (size_t i = 0; i < sideKeys.size(); ++i)
    {
        ThemedSideNavButton nav (sideKeys[i], theme);
        nav.setToggleState (i == 0, juce::dontSendNotification);
        place (g, nav, navX, y);
        y += nav.getHeight();
    }

    // Fields and toggles inside the body.
    int x = body.getX() + 20;
    y = body.getY() + 20;
    for (const char* kind : { "text", "kinex", "date-time-field" })
    {
        const auto slices = theme->getFieldImages (kind);
        // setOrigin adds to the current origin. The saved state is restored at the end of each
        // pass, so the offsets of the three fields do not pile up.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (x, y);
        paintThreeSlice (g, slices, 150, slices.centre.getHeight());
        y += slices.centre.getHeight() + 8;
    }
    VornRadioButton radioOn (theme, "Metric units", 1, true, 0), radioOff (theme, "Imperial units", 1, false, 0);
    VornCheckBoxButton checkOn (theme, "Use 24-hour time", true, "24h"), checkOff (theme, "Left wrist", false, "left");
    VornCheckBoxButton disabled (theme, "Not available", true, "none");
    disabled.setEnabled (false);
    // The list type is spelled out because the widgets are of different classes, from which the
    // compiler could not deduce one element type.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &radioOn, &radioOff, &checkOn, &checkOff, &disabled })
    {
        place (g, *c, x, y);
        y += c->getHeight() + 6;
    }
    if (! theme->getBatteryImages().empty())
    {
        // The fields are 150 wide, so the batteries begin 70 pixels to the right of them.
        int bx = x + 220;
        for (const auto& battery : theme->getBatteryImages())
        {
            g.drawImageAt (battery, bx, body.getY() + 20);
            bx += battery.getWidth() + 6;
        }
    }

    // The footer under the window.
    y = top + 329 + 10;
    VornThemedButton help (theme, "MainWindow::help", "Help", {});
    VornThemedButton site (theme, VornTheme::webSiteButtonKey, "Web site", {});
    VornDrawerButton drawer ("MainWindow::drawer-button", theme);
    // Gaps of 20 pixels: with help 80, site 90 and drawer 30 wide the four pictures start at 20,
    // 120, 230 and 280. The drawer button comes twice, first untoggled, then toggled.
    place (g, help, 20, y);
    place (g, site, 40 + help.getWidth(), y);
    place (g, drawer, 60 + help.getWidth() + site.getWidth(), y);
    drawer.setToggleState (true, juce::dontSendNotification);
    place (g, drawer, 80 + help.getWidth() + site.getWidth() + drawer.getWidth(), y);

    // Push buttons: normal, over, down, disabled.
    y += 44;
    VornDialogButton dialog ("Continue");
    drawStates (g, dialog, 20, y);
    VornSmallButton small ("Edit");
    drawStates (g, small, 420, y);
    y += 40;
    VornStatusButton status ("Retry");
    drawStates (g, status, 20, y);
    VornBlackButton black ("Sync now");
    drawStates (g, black, 260, y);
    y += 40;
    KestrowUpButton up;
    drawStates (g, up, 20, y);
    KestrowDownButton down;
    drawStates (g, down, 160, y);
    VornInfoButton info ("info");
    drawStates (g, info, 300, y);
    VornArrowLabelButton back ("Back", 12);
    place (g, back, 420, y);
    LinkoraArrowLabelButton back2 ("Back", *theme->getCaptionFont(), juce::Colours::black);
    place (g, back2, 500, y);
    VornLoginButton login;
    login.setSize (320, 34);
    place (g, login, 20, y + 30);
    // The strip starts at a fixed 620 and paints white over what is there. The login button above
    // ends at top + 527, so a header up to 93 pixels high fits; a taller one, or another button
    // row, needs a larger offset here, in the image height and in the next call.
    drawDisplayWidgets (g, *theme, 620);
    drawEditorGallery (g, theme, 20, 620 + displayStripHeight);
    return image;
}
} // namespace

// Returns 0 when every picture was written, 1 when at least one failed and 2 for a wrong argument
// count.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Must come before the first font, image or component, and lasts until main returns, after the
    // themes and fonts are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();
    initialiseLanguage();  // captions in the user's language, as the program shows them
    VornFonts::initialise();
    buildThemeRegistry();
    // Each theme's lookup name with the navigation keys to draw for it; the first key is shown as
    // selected.
    const std::pair<const char*, std::vector<const char*>> themes[] = {
        { "torvane", { "MainWindow::profile", "MainWindow::customize", "MainWindow::time-date", "MainWindow::daily-goal" } },
        { "original", { "MainWindow::profile", "MainWindow::customize", "MainWindow::time-date", "MainWindow::laps", "MainWindow::calibrate" } },
        { "zyl", { "MainWindow::calibrate" } },
        { "default", {} },
    };
    int result = 0;
    for (const auto& [name, keys] : themes)
    {
        // The file carries the name the theme reports, not the lookup string.
        const auto file = folder.getChildFile (juce::String ("widgets-") + findTheme (name)->getName() + ".png");
        // A FileOutputStream opens an existing file at its end, so without this a second run would
        // append its picture to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        // The gallery is drawn only if the file could be opened. After a failure the loop goes on
        // with the next theme.
        if (! out.openedOk() || ! png.writeImageToStream (gallery (name, keys), out))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            result = 1;
        }
        else
        {
            std::printf ("%s\n", file.getFullPathName().toRawUTF8());
        }
    }
    // Taken down in the reverse order of the set-up: themes first, then fonts.
    destroyThemeRegistry();
    VornFonts::shutdown();
    return result;
}

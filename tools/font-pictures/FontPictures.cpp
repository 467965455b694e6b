// Draws every font id in every interface language, and the look and feel's widgets, into
// PNG files: linkora-font-pictures <output folder>.

#include "core/ResourceRegistry.h"
#include "core/VornLocale.h"
#include "ui/toolkit/VornFaces.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
using namespace Linkora;

/** A line of text in each language, with the letters that language needs beyond ASCII. */
const char* sampleText (const juce::String& code)
{
    struct Sample { const char* code; const char* text; };
    static const Sample samples[] {
        { "de", "Synchronisierung abgeschlossen – Größe, Übungen 0123456789" },
        { "fr", "Synchronisation terminée – élève, garçon, œuvre 0123456789" },
        { "es", "Sincronización completa – año, corazón, ¿listo? 0123456789" },
        { "pt_BR", "Sincronização concluída – ação, você, pé 0123456789" },
        { "pl", "Synchronizacja zakończona – zażółć gęślą jaźń 0123456789" },
        { "ru", "Синхронизация завершена – съешь же ещё этих булок 0123456789" },
        { "ja", "同期が完了しました – デバイスを取り外してください 0123456789" },
        { "zh_CN", "同步已完成 – 请拔下设备 0123456789" },
        { "zh_TW", "同步已完成 – 請拔下裝置 0123456789" },
        { "ko", "동기화가 완료되었습니다 – 장치를 분리하십시오 0123456789" },
    };
    // Codes are compared whole, so "pt_BR" matches but a bare "pt" would not. A code without a row
    // gets the English line below.
    for (const auto& s : samples)
        if (code == s.code)
            return s.text;
    return "Sync complete – the quick brown fox jumps 0123456789";
}

// Replaces the file and prints one line with the outcome, so a run lists each picture it tried.
// The old file goes first because FileOutputStream would otherwise write on from its end.
bool save (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    const bool ok = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    std::printf ("%s %s\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8());
    return ok;
}

// Draws one row per font id for the language at this index of the table. Language and fonts are
// process-wide state: the language is chosen first, then the fonts are set up, and they are shut
// down before returning, so that the next call starts afresh.
bool drawLanguage (int index, const juce::File& folder)
{
    const auto& row = VornLocale::getLanguageTable()[(size_t) index];
    VornLocale::initGettext (index);
    VornFonts::initialise();

    const int lineHeight = 34;
    // The fourteenth id is drawn for "ja" alone, and only when the Japanese table can be built;
    // otherwise there are 13. The picture is then 40 + 14 * 34 = 516 pixels high instead of 40 +
    // 13 * 34 = 482.
    const int ids = VornFonts::buildFontTable ("Japanese") != nullptr && juce::String (row.code) == "ja" ? 14 : 13;
    juce::Image image (juce::Image::RGB, 1100, 40 + ids * lineHeight, true);
    juce::Graphics g (image);
    g.fillAll (VornLookAndFeel::paper);
    g.setColour (VornLookAndFeel::colourGrey89);
    // Headings and row labels use the system's sans serif, so they don't depend on the fonts being
    // shown.
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold));
    g.drawText (juce::String ("Language ") + row.code, 10, 5, 1080, 28, juce::Justification::centredLeft);

    // The samples are UTF-8 bytes and must be decoded as such; the plain String constructor is
    // meant for ASCII.
    const auto text = juce::String::fromUTF8 (sampleText (row.code));
    for (int id = 0; id < ids; ++id)
    {
        const int y = 40 + id * lineHeight;
        // As the screens draw it: the id's font fitted to the text (which may change the face).
        const auto font = VornFonts::fitFont (VornFonts::getFont (id, false, 18.0f), text);
        g.setColour (VornLookAndFeel::colourGrey153);
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 11.0f, juce::Font::plain));
        // The label names the face after fitting, which is the one that draws the sample beside
        // it, and so shows when fitFont has switched faces.
        g.drawText (juce::String (id) + "  " + font.getTypefaceName() + " " + font.getTypefaceStyle(), 10, y, 250,
                    lineHeight, juce::Justification::centredLeft);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText (text, 260, y, 830, lineHeight, juce::Justification::centredLeft);
        g.setColour (VornLookAndFeel::divider);
        // The divider lies on the row's last pixel line, y + 33, just above the next row.
        g.drawHorizontalLine (y + lineHeight - 1, 10.0f, 1090.0f);
    }
    VornFonts::shutdown();
    return save (image, folder.getChildFile (juce::String ("fonts-") + row.code + ".png"));
}

// Paints the widgets by calling the look and feel directly, or through snapshots, so no window or
// open menu is needed. It sets up its own language and fonts, as drawLanguage shuts the fonts down
// after each picture.
bool drawWidgets (const juce::File& folder)
{
    VornLocale::initGettext (0);
    VornFonts::initialise();
    bool ok = true;
    {
        // Declared before the combo boxes so that it is destroyed after them. The enclosing block
        // ends all of them before the fonts are shut down.
        VornLookAndFeel lookAndFeel;
        juce::Image image (juce::Image::ARGB, 720, 420, true);
        juce::Graphics g (image);
        g.fillAll (VornLookAndFeel::paper);

        // Combo boxes: plain, with columns, disabled.
        const auto drawCombo = [&] (juce::ComboBox& box, int x, int y) {
            // Set only for the measuring and the snapshot; the box lets go of it again below,
            // since a component must not keep a look and feel that is gone.
            box.setLookAndFeel (&lookAndFeel);
            // Takes the width the look and feel asks for, but at least 200.
            box.setSize (juce::jmax (200, VornLookAndFeel::getComboBoxWidth (box)), 34);
            g.drawImageAt (box.createComponentSnapshot (box.getLocalBounds(), false), x, y);
            box.setLookAndFeel (nullptr);
        };
        juce::ComboBox plain, columns, disabled;
        plain.addItem ("Kilometres", 1);
        plain.setSelectedId (1, juce::dontSendNotification);
        columns.addItem ("Monday, 12 March\nMon\t5.2 km\t31:07", 1);
        // Must be set before drawCombo measures and paints the box.
        VornLookAndFeel::setTabStops (columns, { 0, 60, -150, -1 });
        columns.setSelectedId (1, juce::dontSendNotification);
        disabled.addItem ("Miles", 1);
        disabled.setSelectedId (1, juce::dontSendNotification);
        disabled.setEnabled (false);
        drawCombo (plain, 20, 20);
        drawCombo (columns, 20, 70);
        drawCombo (disabled, 20, 120);

        // A popup menu with every kind of item.
        const int menuX = 300, menuY = 20, menuW = 260, itemH = 24;
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (menuX, menuY);
        // Nine rows of 24 plus 12 make 228: a header and eight items, with 6 pixels above and
        // below. The separator takes half a row, so the last item ends at 210.
        lookAndFeel.drawPopupMenuBackground (g, menuW, 9 * itemH + 12);
        struct Item { const char* text; bool separator, active, highlighted, ticked, subMenu; const char* shortcut; };
        const Item items[] {
            { "Mon\t5.2 km\t31:07", false, true, false, false, false, "" },
            { "Tue\t10.0 km\t58:40", false, true, true, false, false, "" },
            { "Kilometres", false, true, false, true, false, "" },
            { "Miles", false, true, true, true, false, "" },
            { "", true, true, false, false, false, "" },
            { "Unavailable", false, false, false, false, false, "" },
            { "More", false, true, false, false, true, "" },
            { "Copy", false, true, false, false, false, "Ctrl+C" },
        };
        juce::Array<int> stops { 0, 60, -200, -1 };
        lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 6, menuW, itemH }, "Recent workouts");
        int y = 6 + itemH;
        // Each item is drawn by itself at a running y, starting at 30 under the section header.
        // Highlighting is passed as an argument because no mouse is involved.
        for (const auto& item : items)
        {
            const int h = item.separator ? itemH / 2 : itemH;
            juce::PopupMenu::Item menuItem (item.text);
            menuItem.isSeparator = item.separator;
            menuItem.isEnabled = item.active;
            menuItem.isTicked = item.ticked;
            menuItem.shortcutKeyDescription = item.shortcut;
            // A set pointer is what marks an item as having a sub-menu, so it stays null for the
            // others.
            if (item.subMenu)
                menuItem.subMenu = std::make_unique<juce::PopupMenu>();
            if (item.subMenu)
                menuItem.subMenu->addItem (1, "Inside");
            juce::Component target;
            // The tab stops travel on a component: the drawing code reaches them through the
            // options' target, which therefore has to live until the call returns.
            VornLookAndFeel::setTabStops (target, stops);
            lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, y, menuW, h }, item.highlighted, menuItem,
                                                      juce::PopupMenu::Options().withTargetComponent (&target));
            y += h;
        }
        // setOrigin is relative, so the negative offsets undo the menu's and the scroll bar is
        // placed from the picture's corner again.
        g.setOrigin (-menuX, -menuY);

        // A vertical scroll bar with its buttons.
        juce::ScrollBar bar (true);
        g.setOrigin (620, 20);
        // Direction 0 is the up arrow and 2, further down, the down arrow.
        lookAndFeel.drawScrollbarButton (g, bar, 15, 15, 0, true, false, false);
        // The track begins under the 15 pixel button and is 300 long; its thumb covers 60 to 140.
        lookAndFeel.drawScrollbar (g, bar, 0, 15, 15, 300, true, 60, 80, false, false);
        // Added to the origin (620, 20) this gives (620, 335), just below the track: 20 + 15 +
        // 300.
        g.setOrigin (0, 315);
        lookAndFeel.drawScrollbarButton (g, bar, 15, 15, 2, true, false, false);

        ok = save (image, folder.getChildFile ("widgets.png"));
    }
    VornFonts::shutdown();
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                       : juce::File::getCurrentWorkingDirectory().getChildFile ("pictures");
    // Succeeds too when the folder is already there.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    // Several rows share a language code (English for other regions): one picture each.
    bool ok = true;
    juce::StringArray done;
    // The first row with a given code is the one drawn; later rows with that code are skipped,
    // which also keeps them from overwriting its file.
    for (int index = 0; index < (int) VornLocale::getLanguageTable().size(); ++index)
        if (const juce::String code (VornLocale::getLanguageTable()[(size_t) index].code); ! done.contains (code))
        {
            done.add (code);
            // The call stands before ok, so the remaining languages are still drawn after a
            // failure.
            ok = drawLanguage (index, folder) && ok;
        }
    ok = drawWidgets (folder) && ok;
    return ok ? 0 : 1;
}

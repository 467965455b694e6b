// The tray menu, which the header's right click opens too, drawn through its look as the
// toolkit draws its rows, in each shipped language whose letters are not Latin: every letter of
// every row must come out as a glyph, not as the "missing" box of a face that lacks it. With
// LINKORA_PICTURES_DIR set, a picture of each language's menu is saved there.

#include "UiTestSupport.h"
#include "ui/screens/tray/TrayIconMenuLookAndFeel.h"
#include "ui/screens/tray/TrayMenuController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace Linkora::Test
{
namespace
{
// A code point that no face maps: every face draws it as its missing box, if at all.
constexpr juce::juce_wchar unmapped = 0x10fffd;
// Wide enough for the longest row at its full width: the toolkit squeezes a text that does not
// fit, which would make letters alike.
constexpr int rowWidth = 640;

juce::Image drawRow (TrayIconMenuLookAndFeel& look, const juce::String& text, int height)
{
    return paintInto (rowWidth, height, [&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, rowWidth, height }, false, true, false, false, false, text, {}, nullptr, nullptr);
    });
}

std::vector<juce::String> menuTexts()
{
    std::vector<juce::String> texts;
    const auto menu = TrayMenuController::getInstance()->buildMenu();
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        texts.push_back (item.getItem().text);
    return texts;
}

/** The menu's rows one under the other, on the menu's background, saved when asked for. */
void savePicture (TrayIconMenuLookAndFeel& look, const std::vector<juce::String>& texts, int height, const char* language)
{
    if (std::getenv ("LINKORA_PICTURES_DIR") == nullptr)
        return;
    const auto picture = paintInto (rowWidth, height * (int) texts.size(), [&] (juce::Graphics& g) {
        g.fillAll (look.findColour (juce::PopupMenu::backgroundColourId));
        for (size_t row = 0; row < texts.size(); ++row)
            g.drawImageAt (drawRow (look, texts[row], height), 0, height * (int) row);
    });
    keepPicture (picture, juce::String ("tray-menu-") + language);
}
} // namespace

TEST (TrayMenuLetters, EveryLetterOfEveryRowIsDrawnInEachLanguage)
{
    const auto english = menuTexts();
    for (const char* language : { "ja", "zh_CN", "zh_TW", "ko", "ru" })
    {
        SCOPED_TRACE (language);
        ScopedLanguage scoped (language);
        TrayIconMenuLookAndFeel look;
        const auto texts = menuTexts();
        ASSERT_EQ (texts.size(), english.size());
        ASSERT_NE (texts[2], english[2]) << "the menu is not translated";
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize (texts.front(), false, 0, width, height);
        savePicture (look, texts, height, language);
        for (const auto& text : texts)
        {
            const auto drawn = drawRow (look, text, height);
            ASSERT_GT (countInkedPixels (drawn), 0) << text;
            // A letter drawn as the missing box leaves the row as it is with the unmapped
            // code point in its place.
            juce::String missing;
            for (int i = 0; i < text.length(); ++i)
            {
                if (juce::CharacterFunctions::isWhitespace (text[i]))
                    continue;
                const auto swapped = text.substring (0, i) + juce::String::charToString (unmapped) + text.substring (i + 1);
                if (samePixels (drawn, drawRow (look, swapped, height)))
                    missing << juce::String::charToString (text[i]);
            }
            EXPECT_TRUE (missing.isEmpty()) << "drawn as empty boxes in \"" << text << "\": " << missing;
        }
    }
    TrayMenuController::deleteInstance();
}
} // namespace Linkora::Test

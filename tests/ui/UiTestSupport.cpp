/*
 * Gives the UI tests scoped state and pixel checks. The scope objects switch the process-wide
 * language, or open the log, when built and put things back or close it when destroyed. Tests
 * paint into an image here, then count or compare its pixels, and can save it as a picture.
 */
#include "UiTestSupport.h"

#include "TestSupport.h"
#include "core/Log.h"
#include "core/VornLocale.h"
#include "ui/toolkit/VornFonts.h"

#include <algorithm>
#include <cmath>

namespace Linkora::Test
{
namespace
{
// An unknown code fails the test without stopping it and yields 0, so the caller goes on with the
// table's first language.
int languageIndex (const char* code)
{
    const auto& table = VornLocale::getLanguageTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (juce::String (table[i].code) == code)
            return (int) i;
    ADD_FAILURE() << "no language " << code;
    return 0;
}
} // namespace

ScopedLanguage::ScopedLanguage (const char* code)
{
    VornLocale::initGettext (languageIndex (code));
    VornFonts::initialise();
}

// Goes back to English, not to the language set before, so a nested scope leaves the outer one in
// English.
ScopedLanguage::~ScopedLanguage()
{
    VornFonts::shutdown();
    VornLocale::initGettext (languageIndex ("en"));
}

ScopedGettext::ScopedGettext (const char* code)
{
    VornLocale::initGettext (languageIndex (code));
}

ScopedGettext::~ScopedGettext()
{
    VornLocale::initGettext (languageIndex ("en"));
}

ScopedTestLog::ScopedTestLog()
    : m_file (getProcessFolder().getNonexistentChildFile ("ui-test", ".log"))
{
    setLogFileLevel (LogDebug);
    setLogConsoleLevel (0);
    // Keeps the file plain text, since read() returns its contents undecoded.
    setLogEncryptionDisabled (true);
    initLog (m_file.getFullPathName().toStdString(), {});
    EXPECT_TRUE (openLog());
}

ScopedTestLog::~ScopedTestLog()
{
    closeLog();
}

juce::String ScopedTestLog::read() const
{
    return m_file.loadFileAsString();
}

juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // The last argument clears the image to transparent; countInkedPixels() relies on that, as it
    // counts every pixel with alpha above 0.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

int countInkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // An empty area means the whole image, while one lying wholly outside it counts 0.
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++count;
    return count;
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Pixels outside either image are ignored, so samePixels() compares the bounds first.
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return a.isValid() && b.isValid() && a.getBounds() == b.getBounds() && countDifferentPixels (a, b, a.getBounds()) == 0;
}

void keepPicture (const juce::Image& picture, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("LINKORA_PICTURES_DIR", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // juce::FileOutputStream appends to an existing file, so an old picture must go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out)) << file.getFullPathName();
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c) {
        const auto channel = [] (juce::uint8 value) {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const double la = luminance (a), lb = luminance (b);
    // The lighter colour goes on top, so argument order is irrelevant: black and white give 1.05 /
    // 0.05 = 21, equal colours 1.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
} // namespace Linkora::Test

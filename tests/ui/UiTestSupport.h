#pragma once

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <functional>

namespace Linkora::Test
{
/** Chooses the interface language by its code ("ru", "zh_CN") and builds the fonts for it;
    back to English and no fonts afterwards. */
class ScopedLanguage
{
public:
    explicit ScopedLanguage (const char* code);
    ~ScopedLanguage();
};

/** Only the interface language by its code, for texts; the fonts stay as they are (themes
    built with them keep working). English afterwards. */
class ScopedGettext
{
public:
    explicit ScopedGettext (const char* code);
    ~ScopedGettext();
};

/** A log file of the test's own, read back by the checks (debug lines in clear). */
class ScopedTestLog
{
public:
    ScopedTestLog();
    ~ScopedTestLog();
    juce::String read() const;

private:
    juce::File m_file;
};

/** An ARGB image of that size, transparent, with the painting done into it. */
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint);

/** Number of pixels with any opacity inside the area (the whole image by default). */
int countInkedPixels (const juce::Image& image, juce::Rectangle<int> area = {});

/** Number of pixels inside the area that differ between two images of the same size. */
int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

/** True when both images are valid, of one size and equal in every pixel. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** Keeps a picture as <name>.png in the folder LINKORA_PICTURES_DIR names; nothing without it. */
void keepPicture (const juce::Image& picture, const juce::String& name);

/** The contrast ratio of two opaque colours, 1 to 21, as text legibility is judged: 4.5 for
    ordinary text. */
double contrastRatio (juce::Colour a, juce::Colour b);
} // namespace Linkora::Test

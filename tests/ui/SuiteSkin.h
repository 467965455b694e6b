#pragma once

// The skin that screens are drawn with, loaded for a whole suite: the fonts, then the themes
// that keep pointers into them (so the themes go first at the end).

#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"

namespace Linkora::Test
{
/** From a suite's SetUpTestSuite. */
inline void loadSuiteSkin()
{
    VornFonts::initialise();
    buildThemeRegistry();
}

/** From a suite's TearDownTestSuite. */
inline void unloadSuiteSkin()
{
    destroyThemeRegistry();
    VornFonts::shutdown();
}
} // namespace Linkora::Test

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

/** A fixture base whose suite has the skin as well: loaded after the base's own suite set-up,
    unloaded before its tear-down. The test framework calls the suite functions of the test's
    own fixture class, so these hide the base's. */
template <class Base>
class SkinnedSuite : public Base
{
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        loadSuiteSkin();
    }

    static void TearDownTestSuite()
    {
        unloadSuiteSkin();
        Base::TearDownTestSuite();
    }
};
} // namespace Linkora::Test

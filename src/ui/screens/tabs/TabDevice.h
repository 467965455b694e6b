#pragma once

#include "core/VornLocale.h"

namespace Linkora
{
/** What the settings tabs read of the world at each load, click or save beside the attached
    device (which they ask of getScreenHost() each time, keeping none of their own). */
namespace TabDevice
{
/** The interface language is Japanese, which some tabs lay out with other fonts. */
inline bool isJapanese() { return VornLocale::getLocaleName().startsWithIgnoreCase ("ja"); }
} // namespace TabDevice
} // namespace Linkora

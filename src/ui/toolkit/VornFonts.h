#pragma once

namespace Linkora::VornFonts
{
/** Builds the program's fonts from the embedded typefaces (start-up, after the configuration). */
void initialise();

/** Releases the fonts (shutdown). */
void shutdown();
} // namespace Linkora::VornFonts

#include "VornFonts.h"

namespace Linkora::VornFonts
{
// The program has no embedded typefaces yet; the look and feel's system fonts serve.
void initialise() {}
void shutdown() {}
} // namespace Linkora::VornFonts

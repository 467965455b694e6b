#pragma once

// Reads the "product" of a scenario file without parsing the file whole: every simulated
// plug-in looks at every new file, and only the one whose family owns the product needs the
// rest (a band's scenario holds weeks of minute samples).

#include <string>
#include <string_view>

namespace VornSim
{
/** The text of the top-level object's "product" member, as the full JSON parser would read
    it (escapes decoded, the last of several such members, nested objects' own "product"
    keys ignored, comments and trailing commas skipped). False when the text is no object,
    has no such member, the member is not a text, or the text breaks off before it is known.
    Text the parser would refuse may still answer true: the owner's full parse decides. */
bool scanProduct (std::string_view json, std::string& product);
} // namespace VornSim

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Linkora
{
/** One face the screens ask for by name, and the free typeface installed in its place. */
struct FaceMapping
{
    const char* name;    ///< the face name the program uses ("Gotham Book", "SimHei")
    bool bold;           ///< the bold variant of a system face (the built-in faces are one style each)
    const char* family;  ///< the installed family that stands in for it
    const char* style;   ///< its style name as the font file gives it
    const char* package; ///< the Debian package that installs it
    /** Measured by its em box rather than its line spacing (FontFileTypeface::withEmBoxHeight):
        the CJK stand-ins for faces whose ideographs filled the font height. */
    bool emBoxHeight = false;
};

/**
    The program's typefaces: which free face stands in for each face name, and the loaded
    typefaces themselves.

    Faces are read from the installed font files (found through fontconfig) into typefaces
    private to the process; a face that is not installed is replaced by the default sans
    and logged once, so text is never drawn in nothing. Message thread.
*/
class VornFaces
{
public:
    /** The one table of face names and their stand-ins. */
    static const std::vector<FaceMapping>& getTable();

    /** The row for a face name and variant; nullptr for a name the table does not know. */
    static const FaceMapping* find (const juce::String& name, bool bold = false);

    /** A font (height 11) of the mapped face, loaded on first use and shared afterwards;
        the default sans, with a log line, when the face is not installed. */
    static juce::Font load (const FaceMapping& face);

    /** The same for a face name (the default sans, with a log line, for an unknown name). */
    static juce::Font load (const juce::String& name, bool bold = false);

    /** True when the face was found and loaded (false after load fell back). */
    static bool isInstalled (const FaceMapping& face);

    /** The family that stands in for a face name ("Noto Sans CJK KR" for "Dotum"), or the
        name itself when the table does not map it. */
    static juce::String familyFor (const juce::String& name);

    /** Drops every loaded typeface (shutdown); the next load reads the file again. */
    static void releaseAll();

private:
    VornFaces() = delete;
};
} // namespace Linkora

#include "VornNumberEditor.h"
#include "VornFonts.h"
#include "core/VornLocale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <iomanip>
#include <locale>
#include <sstream>

namespace Linkora
{
namespace
{
int countDigits (const juce::String& text, int from)
{
    int i = from;
    while (i < text.length() && juce::CharacterFunctions::isDigit (text[i]))
        ++i;
    return i - from;
}
} // namespace

VornNumberEditor::VornNumberEditor (const VornTheme* theme, const juce::String& name, int width)
    : VornTextEditor (theme, name, width)
{
    setValidator (this);
}

juce::juce_wchar VornNumberEditor::decimalPoint()
{
    // The program leaves the process in the "C" numeric locale (so that files and web
    // answers parse alike everywhere); the user's own numeric locale then comes from the
    // environment, looked at without switching the process over to it.
    juce::String point;
    const char* processLocale = std::setlocale (LC_NUMERIC, nullptr);
    if (processLocale != nullptr && std::strcmp (processLocale, "C") != 0 && std::strcmp (processLocale, "POSIX") != 0)
    {
        if (const std::lconv* conventions = std::localeconv(); conventions != nullptr && conventions->decimal_point != nullptr)
            point = juce::String::fromUTF8 (conventions->decimal_point);
    }
    else if (locale_t user = ::newlocale (LC_NUMERIC_MASK, "", (locale_t) 0); user != (locale_t) 0)
    {
        point = juce::String::fromUTF8 (::nl_langinfo_l (RADIXCHAR, user));
        ::freelocale (user);
    }
    return point.length() == 1 ? point[0] : (juce::juce_wchar) '.';
}

std::optional<double> VornNumberEditor::parseDecimal (const juce::String& text, juce::juce_wchar point)
{
    const int integerDigits = countDigits (text, 0);
    int end = integerDigits;
    int fractionDigits = 0;
    if (end < text.length() && text[end] == point)
    {
        fractionDigits = countDigits (text, end + 1);
        end += 1 + fractionDigits;
    }
    if (end != text.length() || integerDigits + fractionDigits == 0)
        return std::nullopt;
    // VornLocale reads a point whatever the process locale says.
    return VornLocale::parseNumber (text.replaceCharacter (point, '.'));
}

std::optional<double> VornNumberEditor::getValue() const
{
    return parseDecimal (getText(), decimalPoint());
}

void VornNumberEditor::setValue (double value)
{
    if (value < 0.0)
    {
        setText ("0", false);
        return;
    }

    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << std::fixed << std::setprecision (juce::jmax (0, maxFractionDigits)) << value;
    juce::String text (out.str());

    // The integer part decides, so that a whole number never shows more digits than the
    // editor would let the user type.
    if (countDigits (text, 0) > maxIntegerDigits)
    {
        text = juce::String::repeatedString ("9", maxIntegerDigits);
        if (maxFractionDigits >= 1)
            text << "." << juce::String::repeatedString ("9", maxFractionDigits);
    }
    else if (text.containsChar ('.'))
    {
        while (text.endsWithChar ('0'))
            text = text.dropLastCharacters (1);
        if (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);
    }
    setText (text.replaceCharacter ('.', decimalPoint()), false);
}

bool VornNumberEditor::isNumberAcceptable (const juce::String& text) const
{
    const juce::juce_wchar point = decimalPoint();
    int i = countDigits (text, 0);
    if (i > maxIntegerDigits)
        return false;
    if (i < text.length() && text[i] == point)
    {
        if (maxFractionDigits < 1)
            return false;
        const int fraction = countDigits (text, i + 1);
        if (fraction > maxFractionDigits)
            return false;
        i += 1 + fraction;
    }
    if (i < text.length())
        return false;
    if (text.isEmpty())
        return true;
    // A lone point cannot be read as a number: refuse it rather than let it pass as 0.
    const auto value = parseDecimal (text, point);
    if (! value)
        return false;
    return rangeChecker == nullptr || rangeChecker (*value);
}

bool VornNumberEditor::isTextAcceptable (const juce::String& proposedText)
{
    if (rejectLoneZero && ((proposedText == "0" && maxFractionDigits < 1) || proposedText == "00"))
        return false;
    return isNumberAcceptable (proposedText);
}

//==============================================================================
KinexEditor::KinexEditor (const VornTheme* theme, const juce::String& name, int)
    : VornNumberEditor (theme, name, fieldWidth),
      m_logo (skinImage ("kinex_logo_gray_png"))
{
    textColour = juce::Colour (169, 169, 169);
    // The field's face is dark (see its art), where a paler grey would stand out more, not
    // less: disabled digits sink toward the face instead. The selection it opens with is a
    // deep blue that keeps the digits at 4.4:1, and the caret is drawn in the digits' grey.
    disabledTextColour = juce::Colour (72, 72, 72);
    selectionColour = juce::Colour (0, 62, 128);
    caretColour = textColour;
    horizontalMargin = 3;
    measureDigits();
    const int textAreaWidth = fieldWidth - m_logo.getWidth() - logoRightGap;
    rightInset = getWidth() - textAreaWidth;
    alignment = right;
    rebuildTextImage();
    addListener (this);
}

KinexEditor::~KinexEditor()
{
    removeListener (this);
}

void KinexEditor::measureDigits()
{
    // The digits alone are shown, so they are centred by their own ink, not the font's line.
    const float digitHeight = VornFonts::getTextHeight (getFont(), "0", VornFonts::tallestInkMode);
    setLineMetrics (digitHeight, (getHeight() - (int) digitHeight) / 2);
}

bool KinexEditor::isTextAcceptable (const juce::String& proposedText)
{
    if (rejectLoneZero && getText().isEmpty() && proposedText == "0")
        return false;
    return isNumberAcceptable (proposedText);
}

void KinexEditor::paint (juce::Graphics& g)
{
    VornTextEditor::paint (g);
    if (m_logo.isValid())
        drawSkinImage (g, m_logo, getWidth() - m_logo.getWidth() - logoExtraRightOffset - logoRightGap, logoTop - logoTopAdjustment);
}
} // namespace Linkora

#include "BoxButtons.h"

namespace Linkora
{
namespace
{
/** A plain text button as wide as its caption plus a margin, never narrower than minWidth. */
class PlainBoxButton : public juce::TextButton
{
public:
    explicit PlainBoxButton (const juce::String& caption) : juce::TextButton (caption)
    {
        setWantsKeyboardFocus (false);
        const auto font = getLookAndFeel().getTextButtonFont (*this, boxButtonHeight);
        setSize (juce::jmax (minWidth, font.getStringWidth (caption) + 2 * margin), boxButtonHeight);
    }

private:
    static constexpr int minWidth = 90;
    static constexpr int margin = 20;
};
} // namespace

std::unique_ptr<juce::Button> createBoxButton (const juce::String& text)
{
    return std::make_unique<PlainBoxButton> (text);
}
} // namespace Linkora

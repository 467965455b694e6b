/*
 * Shows the band's profile values as captioned rows and opens the member's page from a link. The
 * constructor builds the labels with placeholder texts, and deviceReady replaces these with the
 * device's values. Setting the height or weight text calls labelTextChanged, which resizes that
 * label; layoutControls then places each value after its caption and each unit after its value.
 * Texts must therefore be set before the last layout. Date of birth and gender are shown only when
 * the device has a first name.
 */
#include "TorvaneProfileTab.h"

#include "core/Language.h"
#include "devices/AttributeKeys.h"
#include "devices/TorvaneDevice.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LineWithLink.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

#include <cmath>

namespace Linkora
{
namespace
{
// The wristbands' grey of (102, 102, 102) read at 4.5:1 at best as small text ("kg").
const juce::Colour& textColour = VornLookAndFeel::colourTextGrey;
constexpr int captionX = 295;
// One centre line for each row, 26 pixels apart, in the order of the rows in layoutControls; the
// last also positions the link.
constexpr int rowCentres[] = { 102, 128, 154, 180, 206 };
constexpr double poundsPerKilogram = 2.20462262;
constexpr double centimetresPerInch = 2.54;

/** A translation, or nothing when the catalogues have none (the key comes back). */
juce::String translationOrEmpty (const char* key)
{
    const auto text = translate (key);
    // Without this check the raw key would appear in the link's sentence.
    return text == key ? juce::String() : text;
}
} // namespace

juce::String TorvaneProfileTab::formatFeetAndInches (double centimetres)
{
    // Rounded to whole inches before the split, so the rest never reaches 12: 182 cm is 71.65
    // inches, which becomes 72 and so 6 feet, not 5 feet 12. A zero part is left out, and a height
    // of 0 gives an empty text.
    const auto inches = (juce::int64) std::nearbyint (centimetres / centimetresPerInch);
    const auto feet = inches / 12, rest = inches - 12 * feet;
    juce::String text;
    if (feet > 0)
        text << feet << "' ";
    if (rest > 0)
        text << rest << "\"";
    return text;
}

juce::String TorvaneProfileTab::formatWeight (double kilograms, bool inPounds)
{
    // 70 kg is 154.32 pounds and gives 154. Unlike a height, a weight of 0 still gives a text,
    // "0".
    return juce::String ((juce::int64) std::nearbyint (inPounds ? kilograms * poundsPerKilogram : kilograms));
}

TorvaneProfileTab::TorvaneProfileTab (const VornTheme* theme) : LinkoraTab (theme, "profile")
{
    m_picture = std::make_unique<ImageComponent> (juce::Image());
    m_picture->setImage ("torvane_profile_page_png");
    m_picture->setTopLeftPosition (52, 57);
    addAndMakeVisible (*m_picture);

    const auto usernameText = translate ("TorvaneProfileTab::USERNAME");
    const auto fitted = [] (const juce::String& text) {
        return VornFonts::fitFontLimited (VornFonts::getFont (VornFonts::helveticaRoman, false, 20.0f), text, 2000, 11.0f,
                                          VornFonts::tallestInkMode);
    };
    const juce::Font base = fitted (usernameText);
    // The captions' ink is held to 11 pixels. Chinese, Japanese and Korean ideographs reach
    // nearly the whole font height, so their caption fits a smaller font than Latin capitals
    // do; the values, units and link line, mostly Latin letters and digits, are sized from
    // the Latin capitals, or they would come out smaller than in English.
    const float h = juce::jmax (base.getHeight(), fitted ("USERNAME").getHeight());
    // The three sizes hang on h, so values, units and link keep their proportions when the
    // captions' fit changes.
    m_valueFont = VornFonts::getFont (VornFonts::helveticaBold, false, h + 2.0f);
    const juce::Font small = VornFonts::getFont (VornFonts::helveticaRoman, false, h - 2.0f);
    const juce::Font linkFont = VornFonts::getFont (VornFonts::helveticaBold, false, h - 1.5f);

    m_usernameCaption = addLabel ("username-caption", usernameText, base, textColour);
    m_usernameValue = addLabel ("username-value", {}, m_valueFont, textColour);
    // The text is still empty, so the label gets a fixed width. The username, date of birth and
    // gender labels keep 150 pixels, while height and weight follow their text.
    m_usernameValue->setSize (150, m_usernameValue->getHeight());
    m_heightCaption = addLabel ("height-caption", translate ("TorvaneProfileTab::HEIGHT"), base, textColour);
    m_heightValue = addLabel ("Height", "3 '10\"", m_valueFont, textColour);
    // Registered after the label has its placeholder, so labelTextChanged first runs when
    // deviceReady sets a real value.
    m_heightValue->addListener (this);
    m_heightUnitsLabel = addLabel ("HeightUnitsSI", translate ("TorvaneProfileTab::height_units_meters"), small, textColour);
    m_weightCaption = addLabel ("weight-caption", translate ("TorvaneProfileTab::WEIGHT"), base, textColour);
    m_weightValue = addLabel ("Weight", "100", m_valueFont, textColour);
    m_weightValue->addListener (this);
    // Pounds and kilograms have a label each, laid out beside the same value; deviceReady shows
    // one and hides the other.
    m_poundsLabel = addLabel ("weight-units-lbs", translate ("TorvaneProfileTab::weight_units_pounds"), small, textColour);
    m_kilogramsLabel = addLabel ("weight-units-kgs", translate ("TorvaneProfileTab::weight_units_kilograms"), small, textColour);
    m_dobCaption = addLabel ("dob-caption", translate ("TorvaneProfileTab::DATE OF BIRTH"), base, textColour, false);
    m_dobValue = addLabel ("dob-value", {}, m_valueFont, textColour);
    m_dobValue->setSize (150, m_dobValue->getHeight());
    m_genderCaption = addLabel ("gender-caption", translate ("TorvaneProfileTab::GENDER"), base, textColour, false);
    m_genderValue = addLabel ("gender-value", {}, m_valueFont, textColour, false);
    m_genderValue->setSize (150, m_genderValue->getHeight());

    const auto link = translate ("TorvaneProfileTab::url");
    const auto separator = VornLocale::getWordSeparator();
    m_editProfileLink = std::make_unique<LineWithLink> (
        "edit-profile-link", translationOrEmpty ("TorvaneProfileTab::linkFirstString"),
        translationOrEmpty ("TorvaneProfileTab::linkLastString"),
        VornFonts::fitFont (small, translationOrEmpty ("TorvaneProfileTab::linkFirstString") + separator + link), textColour, separator,
        juce::String(), link, linkFont, VornLookAndFeel::colourLinkBlue, VornLookAndFeel::colourLinkBlueOver);
    // Blue and underlined, the link stands out of its sentence in every language's face.
    m_editProfileLink->getLink().setUnderline (true);
    // The font height is rounded to the nearest pixel and given 4 more: 13.6 becomes 14, then 18.
    m_editProfileLink->setLineHeight ((int) (small.getHeight() + 0.5f) + 4);
    m_editProfileLink->setLinkListener (this);
    addAndMakeVisible (*m_editProfileLink);

    layoutControls();
}

TorvaneProfileTab::~TorvaneProfileTab()
{
    // Both labels are dereferenced here, so they must still exist when this destructor runs.
    m_heightValue->removeListener (this);
    m_weightValue->removeListener (this);
}

// Can be run again at any time, since it derives all positions from the labels' current sizes. It
// has to follow a change of text or font that alters a width.
void TorvaneProfileTab::layoutControls()
{
    const std::pair<juce::Label*, juce::Label*> rows[] = { { m_usernameCaption, m_usernameValue }, { m_heightCaption, m_heightValue },
                                                           { m_weightCaption, m_weightValue }, { m_dobCaption, m_dobValue },
                                                           { m_genderCaption, m_genderValue } };
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        auto [caption, value] = rows[i];
        // The caption is placed first because the value starts 8 pixels after its right edge.
        caption->setTopLeftPosition (captionX, rowCentres[i] - caption->getHeight() / 2);
        value->setTopLeftPosition (caption->getRight() + 8, rowCentres[i] - value->getHeight() / 2);
    }
    // Needs the values in place from the loop above. Units line up with the value's bottom edge,
    // not its centre, as their font is smaller.
    for (auto [units, value] : { std::pair { m_heightUnitsLabel, m_heightValue }, std::pair { m_poundsLabel, m_weightValue },
                                 std::pair { m_kilogramsLabel, m_weightValue } })
        units->setTopLeftPosition (value->getRight() + 5, value->getBottom() - units->getHeight());
    // The width leaves 15 pixels at the tab's right edge, as captionX is 295; the top is at 206 +
    // 33 = 239.
    m_editProfileLink->setBounds (captionX, rowCentres[4] + 33, getWidth() - 310, 80);
}

void TorvaneProfileTab::labelTextChanged (juce::Label* label)
{
    // Fitted from m_valueFont, not from the label's current font, so a font shrunk for one text
    // does not carry over to the next.
    const juce::Font font = VornFonts::fitFont (m_valueFont, label->getText());
    label->setFont (font);
    label->setSize (font.getStringWidth (label->getText()) + 2, label->getHeight());
}

// Reads the profile afresh each time the tab is entered or the device becomes ready. Without a
// device the labels keep their last contents.
void TorvaneProfileTab::deviceReady()
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;

    const juce::String firstName = TorvaneDevice (device.get()).getFirstName();
    m_usernameValue->setText (firstName.isEmpty() ? translate ("ProfileTab::username-not-available") : firstName,
                              juce::dontSendNotification);
    layoutControls();

    m_weight = device->getAttributeAsReal (Keys::weight, 0.0);
    // A device without the metric flag is shown in pounds, and likewise in feet and inches for the
    // height below.
    m_weightInPounds = ! device->getAttributeAsBoolean (Keys::weightMetric, false);
    m_poundsLabel->setVisible (m_weightInPounds);
    m_kilogramsLabel->setVisible (! m_weightInPounds);
    // Sent synchronously so that labelTextChanged has resized the label before the layout at the
    // end; a later notification would leave the unit placed by the old width.
    m_weightValue->setText (formatWeight (m_weight, m_weightInPounds), juce::sendNotificationSync);
    m_weightValue->setVisible (true);

    m_height = device->getAttributeAsReal (Keys::displayHeight, 0.0);
    m_heightInFeet = ! device->getAttributeAsBoolean (Keys::heightMetric, false);
    m_heightUnitsLabel->setVisible (! m_heightInFeet);
    m_heightValue->setText (m_heightInFeet ? formatFeetAndInches (m_height) : juce::String ((juce::int64) std::nearbyint (m_height)),
                            juce::sendNotificationSync);
    m_heightValue->setVisible (true);

    const bool named = firstName.isNotEmpty();
    if (named)
    {
        int year = 0, month = 0, day = 0;
        m_dobValue->setText (device->getDateOfBirth (year, month, day) ? VornLocale::formatUserDate (year, month, day) : juce::String(),
                             juce::dontSendNotification);
        // Only the first letter counts, in either case: "female" and "F" both give F. An empty or
        // different text is shown as unknown.
        const juce::String gender = device->getGender().toUpperCase().substring (0, 1);
        const juce::String genderText = translate (gender == "F" ? "Gender::female" : gender == "M" ? "Gender::male" : "Gender::unknown");
        // The gender label has no listener to fit its font, so that is done here.
        m_genderValue->setFont (VornFonts::fitFont (m_valueFont, genderText));
        m_genderValue->setText (genderText, juce::dontSendNotification);
    }
    // Hidden together when there is no name, which also keeps values from an earlier device out of
    // sight.
    for (auto* label : { m_dobCaption, m_dobValue, m_genderCaption, m_genderValue })
        label->setVisible (named);

    // Repeated because the height and weight labels may have changed width since the first layout.
    layoutControls();
    repaint();
}

// Clicks on the edit link arrive here through setLinkListener. The button is not examined, so each
// click delivered here opens the page.
void TorvaneProfileTab::buttonClicked (juce::Button*)
{
    // The profile is edited on the member's page, opened with a one-time token.
    getScreenHost().launchMemberPage();
}
} // namespace Linkora

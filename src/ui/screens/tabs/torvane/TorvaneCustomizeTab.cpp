/*
 * Shows the band's name, display loop and wrist, and writes the user's choices back by two routes.
 * A click on a check box or radio button sets a device attribute straight away, while a name is
 * checked, staged, flagged with addChange and then committed. The pending bandName flag ties the
 * name's steps together: load uses it to choose between staged and committed name and to switch
 * the save button off. The constructor creates each control before layoutControls places it, and
 * several positions depend on controls placed just before.
 */
#include "TorvaneCustomizeTab.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/SitRep.h"
#include "devices/AttributeKeys.h"
#include "devices/TorvaneDevice.h"
#include "models/WristbandGoals.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/tabs/TabDevice.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTextEditor.h"
#include "ui/toolkit/VornTout.h"

#include <cmath>

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneCustomizeTab";
// Used both for the message under the editor and for entryRefused, so the two agree.
static constexpr const char* badNameKey = "TorvaneCustomizeTab::band-name-invalid";

namespace
{
ThreeSlice saveSlices (bool down)
{
    if (down)
        return { skinImage ("tv_customize_save_down_left_png"), skinImage ("tv_customize_save_down_center_png"),
                 skinImage ("tv_customize_save_down_right_png") };
    return { skinImage ("tv_customize_save_up_left_png"), skinImage ("tv_customize_save_up_center_png"),
             skinImage ("tv_customize_save_up_right_png") };
}

// The same picture serves the normal, hover and pressed states, so the button looks alike in all
// three. setImages is told not to resize the button, hence the explicit setSize, without which it
// would have no area to click.
std::unique_ptr<juce::ImageButton> makeHandImage (const char* name, const char* imageName)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    const juce::Image image = skinImage (imageName);
    button->setImages (false, false, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
    button->setSize (image.getWidth(), image.getHeight());
    return button;
}
} // namespace

juce::Font TorvaneCustomizeTab::makeLabelFont (const juce::String& text, int maxWidth)
{
    juce::Font font = VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 20.0f);
    if (! TabDevice::isJapanese())
        return VornFonts::fitFontLimited (font, text, maxWidth, 12.0f, VornFonts::averageInkMode);
    const juce::Font fitted = VornFonts::fitFontLimited (font, text, maxWidth, 12.0f, VornFonts::fontHeightMode);
    // A changed font means the height-based fit already had to act, and its result stands.
    // Otherwise the text is fitted once more, by its ink, as in the other languages.
    if (fitted != font)
        return fitted;
    font.setHeight (20.0f);
    return VornFonts::fitFontLimited (font, text, maxWidth, 12.0f, VornFonts::averageInkMode);
}

void TorvaneCustomizeTab::wrapColumnLabel (juce::Label& label)
{
    // A heading that would shrink far to stand on one line in its column (German "Auf dem
    // Armband angezeigte Werte") takes two lines at the size of its neighbours instead.
    const auto text = label.getText();
    // The width of 1048576 pixels is more than a heading can fill, so this gives the font the
    // heading would have if its column set no limit.
    const auto wanted = VornFonts::fitFontLimited (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 20.0f), text,
                                                   1 << 20, 12.0f, VornFonts::averageInkMode);
    // A 20-pixel font gives 42: two lines and 2 pixels to spare. headingCentre in layoutControls
    // takes the same 2 pixels off again.
    const float twoLines = 2.0f * wanted.getHeight() + 2.0f;
    const auto font = ThemeFonts::fitFontInLines (wanted, text, columnLabelWidth, twoLines, 2);
    if (font.getStringWidth (text) <= columnLabelWidth)
        return;  // one line does: the label keeps its own fitted font
    label.setFont (font);
    // Keeps the label from squeezing its letters sideways, so the text is drawn at the widths
    // measured below.
    label.setMinimumHorizontalScale (1.0f);
    label.setSize (columnLabelWidth, (int) std::ceil (twoLines));
    // The label itself would break its text where the line is full, inside a word
    // ("affich" / "ées") when no blank lies near: it is broken between words here, where
    // the two lines come out most even.
    const auto words = juce::StringArray::fromTokens (text, " ", {});
    // Starting at 151 means a break counts only if both lines fit the 150-pixel column; if none
    // does, the text stays as it was.
    int bestWidth = columnLabelWidth + 1;
    // Starts at 1 so that neither line is empty; a single word never enters the loop. Leaving
    // blanks aside, words 60, 70 and 50 wide give 120 when broken after the first and 130 after
    // the second, so the first break stays.
    for (int i = 1; i < words.size(); ++i)
    {
        const auto first = words.joinIntoString (" ", 0, i), second = words.joinIntoString (" ", i);
        const int widest = juce::jmax (font.getStringWidth (first), font.getStringWidth (second));
        if (widest < bestWidth)
        {
            bestWidth = widest;
            label.setText (first + "\n" + second, juce::dontSendNotification);
        }
    }
}

TorvaneCustomizeTab::TorvaneCustomizeTab (const VornTheme* theme) : DataSyncTab (theme, "customize")
{
    const juce::Colour colour (labelColour);
    const auto bandNameText = translate ("TorvaneCustomizeTab::band-name");
    const juce::Font bandNameFont = VornFonts::fitFontLimited (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 20.0f),
                                                               bandNameText, 1000, 12.0f, VornFonts::averageInkMode);
    m_bandNameLabel = addLabel ("band-name-label", bandNameText, bandNameFont, colour);
    // In other languages m_bandNameLabel2 stays null, which layoutControls tests before placing
    // it.
    if (TabDevice::isJapanese())
    {
        const auto second = translate ("TorvaneCustomizeTab::band-name.1");
        m_bandNameLabel2 = addLabel ("band-name-label2", second,
                                     VornFonts::fitFontLimited (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 20.0f),
                                                                second, 1000, 12.0f, VornFonts::averageInkMode),
                                     colour);
    }

    m_bandNameEditor = std::make_unique<VornTextEditor> (theme, "bandname", 200);
    m_bandNameEditor->setWantsKeyboardFocus (true);
    addAndMakeVisible (*m_bandNameEditor);
    m_badNameLabel = addLabel ("badBandName", {}, VornFonts::getFont (VornFonts::helveticaBold, false, 16.0f), juce::Colour (115, 115, 115),
                               false);

    const auto saveText = translate ("TorvaneSaveButtons::save");
    const juce::Font saveFont = VornFonts::fitFontLimited (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 24.0f),
                                                           saveText, 104, 24.0f, VornFonts::averageInkMode);
    const auto up = saveSlices (false);
    m_saveButton = std::make_unique<VornSimplePushButton> (saveText, saveFont, up, saveSlices (true));
    m_saveButton->setColour (juce::Label::textColourId, colour);
    // The width is the text plus 13 pixels, but at least 76: a text of 40 gives 76, one of 90
    // gives 103. The height comes from the artwork.
    m_saveButton->setSize (juce::jmax (saveFont.getStringWidth (saveText) + 13, 76), up.left.getHeight());
    m_saveButton->addListener (this);
    addAndMakeVisible (*m_saveButton);
    // Passes a plain pointer; m_saveButton remains the owner.
    setSaveButton (m_saveButton.get());

    const auto statLoopText = translate ("TorvaneCustomizeTab::stat-loop");
    m_statLoopLabel = addLabel ("stat-loop-label", statLoopText, makeLabelFont (statLoopText), colour);
    wrapColumnLabel (*m_statLoopLabel);
    m_statLoopInfo = std::make_unique<VornInfoButton> ("stat-loop-info");
    // The tab listens to the button's mouse events, and mouseEnter and mouseExit pick the tooltip
    // by the component the event came from.
    m_statLoopInfo->addMouseListener (this, false);
    addAndMakeVisible (*m_statLoopInfo);
    m_statLoopTip = makeTip ("TorvaneCustomizeTab::tooltip-stat-loop");

    m_caloriesBox = addCheckBox (translate ("TorvaneCustomizeTab::calories"));
    m_stepsBox = addCheckBox (translate ("TorvaneCustomizeTab::steps"));

    const auto orientationText = translate ("TorvaneCustomizeTab::orientation");
    m_orientationLabel = addLabel ("orientation-label", orientationText, makeLabelFont (orientationText), colour);
    wrapColumnLabel (*m_orientationLabel);
    m_orientationInfo = std::make_unique<VornInfoButton> ("orientation-info");
    m_orientationInfo->addMouseListener (this, false);
    addAndMakeVisible (*m_orientationInfo);
    m_orientationTip = makeTip ("TorvaneCustomizeTab::tooltip-orientation");

    const juce::Font handFont = VornFonts::getFont (VornFonts::helveticaRoman, false, 14.0f);
    m_leftLabel = std::make_unique<VornLabelButton> (translate ("TorvaneCustomizeTab::left-hand"), handFont, colour,
                                                     juce::Colour (0xff1a8fd6), false);
    // The radio button has no text of its own. The picture and the label beside it are separate
    // buttons, whose clicks buttonClicked passes on to it.
    m_leftRadio = addRadioButton ({}, 1, true, 0);
    m_leftImage = makeHandImage ("tv_band_orientation_left", "tv_band_orientation_left_png");
    m_rightLabel = std::make_unique<VornLabelButton> (translate ("TorvaneCustomizeTab::right-hand"), handFont, colour,
                                                      juce::Colour (0xff1a8fd6), false);
    m_rightRadio = addRadioButton ({}, 1, false, 0);
    m_rightImage = makeHandImage ("tv_band_orientation_right", "tv_band_orientation_right_png");
    for (juce::Button* button : { (juce::Button*) m_leftLabel.get(), (juce::Button*) m_leftImage.get(),
                                  (juce::Button*) m_rightLabel.get(), (juce::Button*) m_rightImage.get() })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Keeps the focus numbers below local to this tab, so they don't mix with those of components
    // outside it.
    setFocusContainerType (FocusContainerType::focusContainer);
    int order = 0;
    for (auto* c : { (juce::Component*) m_bandNameEditor.get(), (juce::Component*) m_saveButton.get(),
                     (juce::Component*) m_statLoopInfo.get(), (juce::Component*) m_caloriesBox, (juce::Component*) m_stepsBox })
        c->setExplicitFocusOrder (++order);
    // The first group took 1 to 5; this one runs from 7 to 13, and 6 is not given out here.
    order = 6;
    for (auto* c : { (juce::Component*) m_orientationInfo.get(), (juce::Component*) m_leftRadio, (juce::Component*) m_leftImage.get(),
                     (juce::Component*) m_leftLabel.get(), (juce::Component*) m_rightRadio, (juce::Component*) m_rightImage.get(),
                     (juce::Component*) m_rightLabel.get() })
        c->setExplicitFocusOrder (++order);

    // During construction a virtual call reaches this class's version, not an override. A derived
    // layout takes effect when enter calls layoutControls again.
    layoutControls();
}

TorvaneCustomizeTab::~TorvaneCustomizeTab()
{
    // Done in the destructor's body, while both buttons still exist; the members are destroyed
    // only afterwards.
    m_statLoopInfo->removeMouseListener (this);
    m_orientationInfo->removeMouseListener (this);
}

std::unique_ptr<VornTout> TorvaneCustomizeTab::makeTip (const char* key)
{
    auto tip = std::make_unique<VornTout> (translate (key), getTheme());
    addChildComponent (*tip);
    return tip;
}

juce::Array<int> TorvaneCustomizeTab::parseLoop (const juce::String& loop)
{
    juce::Array<int> codes;
    for (const auto& part : juce::StringArray::fromTokens (loop, ",", {}))
    {
        // Trimming lets "0, 1" read as 0 and 1. The digits-only test drops empty parts and signed
        // ones, so "0,,-3,5" gives 0 and 5. Order and duplicates are kept.
        const auto trimmed = part.trim();
        if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789"))
            codes.add (trimmed.getIntValue());
    }
    return codes;
}

void TorvaneCustomizeTab::load (bool committedOnly)
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    TorvaneDevice band (device.get());
    m_badNameLabel->setVisible (false);

    const bool namePending = (pendingFlags() & SyncFlag::bandName) != 0;
    // With a change pending, a full load shows the staged name, so a refresh doesn't put the old
    // name back over the one just saved. A committed-only load reads the band's own name even
    // then.
    const juce::String name = ! committedOnly && namePending ? band.getStagedBandName() : band.getBandName();
    if (! committedOnly)
    {
        // The font is fitted to this very name, so the name has to be read first.
        m_bandNameEditor->setFont (TabDevice::isJapanese()
                                       ? VornFonts::getFont (VornFonts::japaneseSystem, false, 18.0f)
                                       : VornFonts::fitFont (VornFonts::getFont (VornFonts::helveticaBold, false, 18.0f), name));
        m_bandNameEditor->allowedCharacters = {};
        m_bandNameEditor->maxLength = maxBandNameLength;
    }
    LK_LOG (LogDebug, "band name read: <%s>%s\n", name.toRawUTF8(), ! committedOnly && namePending ? " (staged)" : "");
    m_bandNameEditor->setText (name, false);
    m_bandNameEditor->setHighlightedRegion (0, 0);
    // Follows the pending flag, not the name shown: the button stays off until the staged name is
    // no longer waiting.
    m_saveButton->setEnabled (! namePending);

    // Without the attribute the text is empty and both boxes end up clear. The states are set
    // without notification, because a click message would make buttonClicked write the loop back
    // to the device.
    const auto loop = parseLoop (device->getAttributeAsString (Keys::displayLoop, {}));
    m_caloriesBox->setToggleState (loop.contains (caloriesStat), juce::dontSendNotification);
    m_stepsBox->setToggleState (loop.contains (stepsStat), juce::dontSendNotification);

    // Any value but 0 means the right hand, and a missing attribute means the left. Only the
    // chosen radio button is switched on; its group turns the other off.
    const bool rightHand = device->getAttributeAsUInteger (Keys::displayOrientation, 0) != 0;
    (rightHand ? m_rightRadio : m_leftRadio)->setToggleState (true, juce::dontSendNotification);
    repaint();
}

void TorvaneCustomizeTab::deviceReady() { load (false); }
void TorvaneCustomizeTab::reloadFromDevice() { load (true); }

void TorvaneCustomizeTab::enter()
{
    // JUCE expects a component to be on screen when it takes the keyboard focus, so a hidden tab
    // skips this.
    if (isShowing())
        m_bandNameEditor->grabKeyboardFocus();
    deviceReady();
    layoutControls();
}

bool TorvaneCustomizeTab::offerSituationReport (const SitRep& report)
{
    // The reload comes after the drop, so load sees the flags as they are then and puts the band's
    // committed name in place of the one that failed.
    if (dropFailedChange (report, "CustomizeTab", SyncFlag::bandName))
        reloadFromDevice();
    // The main window shows the report as well.
    return false;
}

void TorvaneCustomizeTab::saveToDevice() { commitChanges(); }

void TorvaneCustomizeTab::saveBandName (VornTextEditor& editor)
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    TorvaneDevice band (device.get());
    // Checked before anything is staged, so a refused name leaves the staged name and the pending
    // flag as they were. The editor keeps the text for the user to correct.
    if (! WristbandGoals::isAcceptableBandName (editor.getText()))
    {
        showMessage (*m_badNameLabel, badNameKey);
        placeNameMessage();
        entryRefused ("band name", badNameKey);
        return;
    }
    m_badNameLabel->setVisible (false);
    // The band shows this name already and nothing else waits: there is nothing to send.
    if (editor.getText() == band.getBandName() && (pendingFlags() & SyncFlag::bandName) == 0)
        return;
    // The order counts: the name is staged before the flag announces it, and the flag is set
    // before saveToDevice commits the pending changes.
    band.setStagedBandName (editor.getText());
    addChange (SyncFlag::bandName);
    saveToDevice();
}

// Virtual, like getLoopText, so a derived tab with more boxes can extend both and leave
// buttonClicked alone.
bool TorvaneCustomizeTab::isLoopCheckBox (juce::Button* button) const { return button == m_caloriesBox || button == m_stepsBox; }

juce::String TorvaneCustomizeTab::getLoopText() const
{
    // Built from the boxes alone, not from the loop the band holds, so a code without a box is
    // lost at the next click: with "0,1,7" on the band, ticking steps writes "0,1,5".
    juce::String loop ("0,1");
    if (m_caloriesBox->getToggleState())
        loop << "," << caloriesStat;
    if (m_stepsBox->getToggleState())
        loop << "," << stepsStat;
    return loop;
}

void TorvaneCustomizeTab::buttonClicked (juce::Button* button)
{
    // The radio turned off by the other's click is told too: only the one now on counts.
    if (button->getRadioGroupId() != 0 && ! button->getToggleState())
        return;
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    // Writes the whole loop, whichever box was clicked. Further down, pictures and labels write
    // nothing themselves: they trigger their radio button, whose own click then comes back through
    // this method and sets the orientation.
    if (isLoopCheckBox (button))
        device->setAttributeFromString (Keys::displayLoop, getLoopText());
    else if (button == m_leftRadio)
        device->setAttributeFromUInteger (Keys::displayOrientation, 0);
    else if (button == m_rightRadio)
        device->setAttributeFromUInteger (Keys::displayOrientation, 1);
    else if (button == m_leftImage.get() || button == m_leftLabel.get())
        m_leftRadio->triggerClick();
    else if (button == m_rightImage.get() || button == m_rightLabel.get())
        m_rightRadio->triggerClick();
    else if (button == m_saveButton.get())
        saveBandName (*m_bandNameEditor);
}

// The result tells an override whether the component was one of this class's info buttons or is
// still its own to handle.
bool TorvaneCustomizeTab::showTipFor (juce::Component* info)
{
    if (info == m_statLoopInfo.get())
        showPopup (m_statLoopTip.get(), info);
    else if (info == m_orientationInfo.get())
        showPopup (m_orientationTip.get(), info);
    else
        return false;
    return true;
}

bool TorvaneCustomizeTab::hideTipFor (juce::Component* info)
{
    if (info == m_statLoopInfo.get())
        hidePopup (m_statLoopTip.get());
    else if (info == m_orientationInfo.get())
        hidePopup (m_orientationTip.get());
    else
        return false;
    return true;
}

// The tab gets its own mouse events here too; their component matches neither info button, so
// nothing is shown.
void TorvaneCustomizeTab::mouseEnter (const juce::MouseEvent& e) { showTipFor (e.eventComponent); }
void TorvaneCustomizeTab::mouseExit (const juce::MouseEvent& e) { hideTipFor (e.eventComponent); }

void TorvaneCustomizeTab::placeCentred (juce::Component& c, int x, int centreY)
{
    // Uses the height the component has now, so it must be sized first. A height of 23 centred on
    // 43 gives a top of 43 - 11 = 32.
    c.setTopLeftPosition (x, centreY - c.getHeight() / 2);
}

void TorvaneCustomizeTab::layoutHandGroup (VornRadioButton& radio, juce::Button& image, juce::Component& label, int x, int y)
{
    // Each part is placed from the one before, so the order is fixed. A 20 by 20 radio button at
    // (215, 119) puts a 30 by 40 picture at (235, 107), and a 60-wide label under it at (220,
    // 147).
    radio.setTopLeftPosition (x, y);
    image.setTopLeftPosition (radio.getRight(), radio.getBounds().getCentreY() - 2 - image.getHeight() / 2);
    label.setTopLeftPosition (image.getBounds().getCentreX() - label.getWidth() / 2, image.getBottom());
}

void TorvaneCustomizeTab::placeNameMessage()
{
    // Reads the editor's bounds, so it must run again after each move of the editor, as
    // layoutControls does.
    m_badNameLabel->setTopLeftPosition (m_bandNameEditor->getX(), m_bandNameEditor->getBottom() + 2);
}

// Same x as the left-hand group in layoutControls, 56 pixels lower.
void TorvaneCustomizeTab::layoutRightHandStacked() { layoutHandGroup (*m_rightRadio, *m_rightImage, *m_rightLabel, 215, 175); }

void TorvaneCustomizeTab::layoutControls()
{
    placeCentred (*m_bandNameLabel, 40, 43);
    int labelRight = m_bandNameLabel->getRight();
    if (m_bandNameLabel2 != nullptr)
    {
        placeCentred (*m_bandNameLabel2, labelRight, 43);
        labelRight = m_bandNameLabel2->getRight();
    }
    placeCentred (*m_saveButton, getWidth() - 26 - m_saveButton->getWidth(), 43);
    const int editorX = labelRight + 12;
    // The editor fills what is left between label and save button, with gaps of 12. In a tab 500
    // wide with a 76-wide button, the button starts at 398; a label ending at 140 puts the editor
    // at 152, 234 wide. The minimum of 40 keeps the width positive when the tab is very narrow or
    // not yet sized.
    m_bandNameEditor->setSize (juce::jmax (40, m_saveButton->getX() - 12 - editorX), m_bandNameEditor->getHeight());
    placeCentred (*m_bandNameEditor, editorX, 43);
    placeNameMessage();

    // A heading on two lines grows upwards, keeping clear of the check boxes under it.
    const auto headingCentre = [] (const juce::Label& label) { return 97 - (label.getHeight() - (int) label.getFont().getHeight() - 2) / 2; };
    placeCentred (*m_statLoopLabel, 40, headingCentre (*m_statLoopLabel));
    // Placed after its heading, since it stands 4 pixels beyond the heading's right edge.
    placeCentred (*m_statLoopInfo, m_statLoopLabel->getRight() + 4, 99);
    placeCentred (*m_orientationLabel, 219, headingCentre (*m_orientationLabel));
    placeCentred (*m_orientationInfo, m_orientationLabel->getRight() + 4, 99);

    m_caloriesBox->setTopLeftPosition (40, 119);
    m_stepsBox->setTopLeftPosition (40, 149);

    layoutHandGroup (*m_leftRadio, *m_leftImage, *m_leftLabel, 215, 119);
    layoutHandGroup (*m_rightRadio, *m_rightImage, *m_rightLabel, 365, 119);
}
} // namespace Linkora

/*
 * Shows a watch's settings beside a simulated watch and writes the user's changes to the attached
 * device at once. deviceReady() reads the inversion, picks the first stat to preview and rebuilds
 * the stat loop bubble; enter() loads the combos and check boxes. Changes arrive in
 * comboBoxChanged() and buttonClicked(), and switching between pace and speed refills the
 * favourites and runs deviceReady() again. The faces are loaded in the constructor, selected by
 * inversion, row and unit, and drawn by two rollers and paintOverChildren(). Two static tables
 * link stat codes to texts and images, and other code relies on their row order.
 */
#include "KestrowCustomizeTab.h"
#include "EditStatsDialog.h"
#include "TryItDialog.h"
#include "core/ImagePixels.h"
#include "core/Language.h"
#include "core/Options.h"
#include "core/ResourceRegistry.h"
#include "devices/AttributeKeys.h"
#include "models/WatchStatSettings.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/boxes/VornAlertBox.h"
#include "ui/toolkit/GlyphClipWatch.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/RollerScroller.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/ThemeFonts.h"

namespace Linkora
{
namespace
{

// Ids of the combo items: pace and speed by the stat they show, sounds by the device's
// sounds mode + 1.
constexpr int paceId = 2, speedId = 11;
constexpr int soundsOnId = 1, soundsOffId = 2, soundsRunOnlyId = 3;
constexpr int elapsedTimeRow = 4;
// The try-it bubble's left end at its full width: this far left of the watch. It keeps this
// much room from a side-menu entry's caption beside it.
constexpr int tryItReach = 85, captionClearance = 4;

/** Where the side menu's captions lie in the body that holds the side menu and the tab (its
    coordinates): the ink of each visible entry as it paints its caption. */
std::vector<juce::Rectangle<int>> sideMenuCaptionInk (juce::Component& body)
{
    std::vector<juce::Rectangle<int>> areas;
    for (auto* child : body.getChildren())
    {
        auto* entry = dynamic_cast<ThemedSideNavButton*> (child);
        if (entry == nullptr || ! entry->isVisible())
            continue;
        // The entry paints into a recorder rather than onto the screen, which gives the area the
        // text really covers instead of the button's bounds.
        GlyphClipWatch watch (entry->getLocalBounds());
        {
            // Component declares paint() public, hence the call through the base. The Graphics
            // object ends with its block, before the ink is read.
            juce::Graphics g (watch);
            static_cast<juce::Component&> (*entry).paint (g);
        }
        // The recorded areas are in the entry's coordinates; adding its position moves them into
        // the body's, and rounding outwards keeps partly covered pixels.
        for (const auto& ink : watch.getInk())
            areas.push_back (ink.area.getSmallestIntegerContainer() + entry->getPosition());
    }
    return areas;
}

/** How far right the captions among `areas` reach beside the rows `rows`. */
int captionsRight (const std::vector<juce::Rectangle<int>>& areas, juce::Range<int> rows)
{
    // Ranges that merely touch do not count. For rows 100 to 200, a caption at 190 to 210 reaching
    // x 140 counts and one at 200 to 220 does not. With none beside the rows the result is 0.
    int right = 0;
    for (const auto& area : areas)
        if (rows.intersects ({ area.getY(), area.getBottom() }))
            right = juce::jmax (right, area.getRight());
    return right;
}

// Where the screen and its parts sit on the watch picture.
constexpr int screenX = 69, screenY = 72, rollerX = 70, rollerY = 81, rollerHeight = 18, captionHeight = 21;
constexpr int buttonsX = 37, buttonsY = 62;
// A stat face is cut to the band the loop line shows: its rows from bandTop, bandHeight high.
constexpr int bandTop = 10, bandHeight = 18;

juce::Image loadFace (const std::string& stem)
{
    // Resource names are stem, variant suffix and "_png": "r3_speed_mi" in the reversed variant
    // loads "r3_speed_mi_reversed_png".
    return loadResourceImage ((stem + "_png").c_str());
}

/** Cuts a stat face to its band: rows from bandTop move to the top, rows below the band are cleared. */
juce::Image cutToBand (juce::Image image)
{
    if (! image.isValid() || image.getHeight() <= bandTop)
        return image;
    // ARGB lets the cleared rows be transparent. Of a face 40 rows high, rows 10 to 39 move up to
    // 0 to 29, then rows 18 to 39 are cleared, which leaves the original rows 10 to 27 in the
    // band.
    image = image.convertedToFormat (juce::Image::ARGB);
    image.moveImageSection (0, 0, 0, bandTop, image.getWidth(), image.getHeight() - bandTop);
    if (image.getHeight() > bandHeight)
        image.clear ({ 0, bandHeight, image.getWidth(), image.getHeight() - bandHeight });
    return image;
}

const char* variantSuffix (int variant) { return variant == 0 ? "" : "_reversed"; }

juce::Font labelFont() { return VornFonts::getFont (2, 0, 10.0f); }

/** Selects an item only when the combo offers it: a stat the watch no longer offers (heart
    rate without its sensor) leaves the choice as it was instead of blank. */
void selectIfOffered (juce::ComboBox& combo, int id, juce::NotificationType notification)
{
    if (combo.indexOfItemId (id) >= 0)
        combo.setSelectedId (id, notification);
}
} // namespace

//==============================================================================
const std::array<KestrowCustomizeTab::PreviewRow, KestrowCustomizeTab::previewRows>& KestrowCustomizeTab::previewTable()
{
    // The row order is the order in which the arrows step. Other methods address rows by number:
    // captionImage() uses 1 and 3, getPreviewFlags() 7 and 10, so a row cannot move without them.
    // A null last stem means one face serves both units.
    static const std::array<PreviewRow, previewRows> rows { {
        { pace, "KestrowCustomizeTab::Pace", "r3b_pace", "r3_pace_mi", "r3_pace_km" },
        { averagePace, "KestrowCustomizeTab::avg-pace", "r3b_pace", "r3_avg_pace_mi", "r3_avg_pace_km" },
        { speed, "KestrowCustomizeTab::speed", "r3b_speed", "r3_speed_mi", "r3_speed_km" },
        { averageSpeed, "KestrowCustomizeTab::avg-speed", "r3b_speed", "r3_avg_speed_mi", "r3_avg_speed_km" },
        { distance, "KestrowCustomizeTab::Distance", "r3b_distance", "r3_distance_mi", "r3_distance_km" },
        { elapsedTime, "KestrowCustomizeTab::Time-elapsed", "r3b_elapsed", "r3_elapsed", nullptr },
        { lapTime, "KestrowCustomizeTab::Lap-time", "r3b_lap_time", "r3_lap_time", nullptr },
        { kinexPoints, "KestrowCustomizeTab::VornKinex", "r3b_kinex", "r3_kinex", nullptr },
        { calories, "KestrowCustomizeTab::Calories", "r3b_calories", "r3_calories", nullptr },
        { clock, "KestrowCustomizeTab::Clock", "r3b_clock", "r3_clock", nullptr },
        { heartRate, "KestrowCustomizeTab::Heartrate", "r3b_heartrate", "r3_heartrate", nullptr },
    } };
    return rows;
}

const std::array<KestrowCustomizeTab::FavouriteRow, KestrowCustomizeTab::favouriteRows>& KestrowCustomizeTab::favouriteTable()
{
    // The first three rows are the lap displays: they have no stat code, and their position plus 1
    // is the lap mode they stand for. elapsedTimeRow is also a position in this table, and the
    // combo's item ids are the row plus 1.
    static const std::array<FavouriteRow, favouriteRows> rows { {
        { -1, "KestrowCustomizeTab::manual-laps", "r1_lap_mi", "r1_lap_km" },
        { -1, "KestrowCustomizeTab::auto-laps", "r1_lap_mi", "r1_lap_km" },
        { -1, "KestrowCustomizeTab::intervals", "r1_lap_mi", "r1_lap_km" },
        { distance, "KestrowCustomizeTab::combo-box-distance", "r1_distance_mi", "r1_distance_km" },
        { elapsedTime, "KestrowCustomizeTab::combo-box-elapsed-time", "r1_elapsed", nullptr },
        { pace, "KestrowCustomizeTab::combo-box-pace", "r1_pace_mi", "r1_pace_km" },
        { averagePace, "KestrowCustomizeTab::combo-box-avg-pace", "r1_avg_pace_mi", "r1_avg_pace_km" },
        { speed, "KestrowCustomizeTab::combo-box-speed", "r1_speed_mi", "r1_speed_km" },
        { averageSpeed, "KestrowCustomizeTab::combo-box-avg-speed", "r1_avg_speed_mi", "r1_avg_speed_km" },
        { calories, "KestrowCustomizeTab::combo-box-calories", "r1_calories", nullptr },
        { kinexPoints, "KestrowCustomizeTab::combo-box-vornkinex", "r1_kinex", nullptr },
        { clock, "KestrowCustomizeTab::combo-box-clock", "r1_clock", nullptr },
        { heartRate, "KestrowCustomizeTab::combo-box-heartrate", "r1_heartrate", nullptr },
    } };
    return rows;
}

// The device is given the pace form whatever the display shows, so codes pass through here before
// they are written. Codes other than the two speed ones come back unchanged.
int KestrowCustomizeTab::toPaceStat (int code)
{
    return code == speed ? pace : code == averageSpeed ? averagePace : code;
}

// Converts both ways: with the speed display on, a pace code turns into speed; with it off, a
// speed code turns into pace, so a code chosen before the display was switched still finds its
// row. A null device counts as pace display.
int KestrowCustomizeTab::toDisplayedStat (int code, Device* device)
{
    const bool showsSpeed = device != nullptr && device->getAttributeAsBoolean (Keys::displaySpeed, false);
    if (showsSpeed)
        return code == pace ? speed : code == averagePace ? averageSpeed : code;
    return toPaceStat (code);
}

bool KestrowCustomizeTab::isKinexEnabled()
{
    // Both switches must be on: the device's attribute and the application's option. A missing
    // device, attribute or options object counts as off.
    const auto device = getScreenHost().getAttachedDevice();
    if (! device || ! device->getAttributeAsBoolean (Keys::kinexUiEnabled, false))
        return false;
    auto* options = Options::getInstance();
    return options != nullptr && options->getBoolOption ("enable-kestrow-kinex");
}

bool KestrowCustomizeTab::hasHeartRateSensor()
{
    const auto device = getScreenHost().getAttachedDevice();
    return device && device->getAttributeAsUInteger (Keys::linkedSensorCount, 0) != 0;
}

bool KestrowCustomizeTab::isMetric()
{
    const auto device = getScreenHost().getAttachedDevice();
    return device && device->getAttributeAsBoolean (Keys::displayMetric, false);
}

//==============================================================================
KestrowCustomizeTab::KestrowCustomizeTab (const VornTheme* theme) : LinkoraTab (theme, "customize")
{
    m_watch = std::make_unique<ImageComponent> (juce::Image());
    m_watch->setImage ("kestrow_png");
    m_watch->setTopLeftPosition (0, 43);
    m_watch->setInterceptsMouseClicks (false, true);
    addAndMakeVisible (*m_watch);

    const auto arrowImage = loadResourceImage ("left_arrow_gray_png");
    // a is the left edge of the arrow column beside the watch and b lies just past the arrow;
    // labels and combos are placed from b, the stat loop button and the arrow from a.
    const int a = m_watch->getRight() + 10;
    const int b = a + 1 + arrowImage.getWidth();

    auto* paceLabel = addGreyLabel ("pace-speed-label", "KestrowCustomizeTab::pace-speed", b + 2, m_watch->getY() + 3);
    m_paceSpeed.reset (addCombo ("pace-speed-combo"));
    m_paceSpeed->addItem (translate ("KestrowCustomizeTab::combo-box-pace"), paceId);
    m_paceSpeed->addItem (translate ("KestrowCustomizeTab::combo-box-speed"), speedId);
    m_paceSpeed->setSelectedItemIndex (0, juce::dontSendNotification);

    m_editStatLoop = std::make_unique<VornArrowLabelButton> (translate ("KestrowCustomizeTab::edit-stat-loop"), b - a + 3);
    m_editStatLoop->addListener (this);
    addAndMakeVisible (*m_editStatLoop);

    auto* favouriteLabel = addLabel ("fav-stat-label", translate ("KestrowCustomizeTab::favorite-stat"), *getTheme().getLabelFont(),
                                     getTheme().getLabelColour());
    m_favourite.reset (addCombo ("fav-stat-combo"));
    // Every row goes in here, offered or not, so the shared combo width measured below fits
    // whatever fillFavouriteStats() later leaves in the list. Item ids are the row plus 1, since 0
    // means no selection.
    for (size_t row = 0; row < favouriteTable().size(); ++row)
        m_favourite->addItem (translate (favouriteTable()[row].key), (int) row + 1);

    m_arrow = std::make_unique<ImageComponent> (arrowImage);
    addAndMakeVisible (*m_arrow);

    auto* soundsLabel = addGreyLabel ("sounds-label", "KestrowCustomizeTab::sounds", b + 2, 0);
    m_sounds.reset (addCombo ("sounds-combo"));
    m_sounds->addItem (translate ("KestrowCustomizeTab::sounds-on"), soundsOnId);
    m_sounds->addItem (translate ("KestrowCustomizeTab::sounds-run-only"), soundsRunOnlyId);
    m_sounds->addItem (translate ("KestrowCustomizeTab::sounds-off"), soundsOffId);
    // Quietly: a change message still pending when the tab is first shown would write "on"
    // over what the watch holds.
    m_sounds->setSelectedItemIndex (0, juce::dontSendNotification);

    int comboWidth = 0;
    for (auto* combo : { m_paceSpeed.get(), m_favourite.get(), m_sounds.get() })
        comboWidth = juce::jmax (comboWidth, VornLookAndFeel::getComboBoxWidth (*combo));
    for (auto* combo : { m_paceSpeed.get(), m_favourite.get(), m_sounds.get() })
        combo->setSize (comboWidth, 34);

    // Top to bottom, each below the one before. A caption with marks over its capitals is
    // taller than its font by room above and below; the gaps are the text's, so the room
    // is taken out of them and the column keeps its height in every language.
    const auto room = [] (const juce::Label& label) { return ThemeFonts::inkOverhang (label.getFont(), label.getText()); };
    paceLabel->setTopLeftPosition (paceLabel->getX(), paceLabel->getY() - room (*paceLabel));
    m_paceSpeed->setTopLeftPosition (b + 1, paceLabel->getBottom() - room (*paceLabel) + 2);
    m_editStatLoop->setTopLeftPosition (a, m_paceSpeed->getBottom() + 26);
    favouriteLabel->setTopLeftPosition (b + 2, m_editStatLoop->getBottom() + 24 - room (*favouriteLabel));
    m_favourite->setTopLeftPosition (b + 1, favouriteLabel->getBottom() - room (*favouriteLabel) + 1);
    m_arrow->setTopLeftPosition (a, m_favourite->getY() + (m_favourite->getHeight() - arrowImage.getHeight()) / 2);
    soundsLabel->setTopLeftPosition (b + 2, m_favourite->getBottom() + 19 - room (*soundsLabel));
    m_sounds->setTopLeftPosition (b + 1, soundsLabel->getBottom() - room (*soundsLabel) + 2);

    m_reminders = addCheckBox (translate ("KestrowCustomizeTab::run-reminders"), false, {});
    m_reminders->setTopLeftPosition (b + 3, m_sounds->getBottom() + 19);

    m_moreInfo = std::make_unique<VornLabelButton> (translate ("KestrowCustomizeTab::more-info"), *getTheme().getSmallFont(),
                                                    getTheme().getLinkColour(), getTheme().getLinkOverColour(), false);
    m_moreInfo->setWantsKeyboardFocus (false);
    m_moreInfo->addListener (this);
    m_moreInfo->setTopLeftPosition (b + 3, m_reminders->getBottom() + 2);
    addAndMakeVisible (*m_moreInfo);

    // The watch and the column beside it are centred as one block. The parts added after this take
    // their place from children already shifted, so they must not be moved a second time.
    centreHorizontally();

    m_invertedBox = addCheckBox (translate ("KestrowCustomizeTab::inverted-screen"), false, {});
    m_invertedBox->setTopLeftPosition (m_watch->getX(), m_sounds->getBottom() + 19);

    const int watchX = m_watch->getX(), watchY = m_watch->getY();
    m_up = std::make_unique<KestrowUpButton>();
    m_up->setTopLeftPosition (watchX + buttonsX, watchY + buttonsY);
    m_down = std::make_unique<KestrowDownButton>();
    m_down->setTopLeftPosition (m_up->getX(), m_up->getBottom());
    for (juce::Button* button : { (juce::Button*) m_up.get(), (juce::Button*) m_down.get() })
    {
        button->addListener (this);
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    // Every face is decoded and cut once; the preview only swaps references to them.
    for (int variant = 0; variant < 2; ++variant)
    {
        const std::string suffix = variantSuffix (variant);
        for (size_t row = 0; row < previewTable().size(); ++row)
        {
            const auto& p = previewTable()[row];
            m_labels[variant][row] = cutToBand (loadFace (p.labelStem + suffix));
            m_stripsMiles[variant][row] = cutToBand (loadFace (p.milesStem + suffix));
            // Without a kilometre stem the image stays invalid, which getStripImage() takes as the
            // sign to use the miles face for both units.
            if (p.kilometresStem != nullptr)
                m_stripsKm[variant][row] = cutToBand (loadFace (p.kilometresStem + suffix));
        }
        for (size_t row = 0; row < favouriteTable().size(); ++row)
        {
            const auto& f = favouriteTable()[row];
            m_favouriteMiles[variant][row] = loadFace (f.milesStem + suffix);
            if (f.kilometresStem != nullptr)
                m_favouriteKm[variant][row] = loadFace (f.kilometresStem + suffix);
        }
        m_statusIcons[variant] = loadFace ("r2_icons_sat_shoe_heart" + suffix);
        m_avgPaceCaption[variant] = loadFace ("r3b_avg_pace_label" + suffix);
        m_avgSpeedCaption[variant] = loadFace ("r3b_avg_speed_label" + suffix);
    }
    // The canvas stands for "no caption" in the caption roller. It takes the status icons' size,
    // or at least 1 by 1 pixel if they did not load.
    m_iconCanvas = ImagePixels::make (juce::Image::ARGB, juce::jmax (1, m_statusIcons[0].getWidth()),
                                      juce::jmax (1, m_statusIcons[0].getHeight()), true, "the watch's blank caption");

    m_reversedBackground = std::make_unique<ImageComponent> (juce::Image());
    m_reversedBackground->setImage ("r_reversed_screen_background_png");
    m_reversedBackground->setTopLeftPosition (watchX + screenX, watchY + screenY);
    m_reversedBackground->setInterceptsMouseClicks (false, false);
    // Added hidden, as m_inverted decides later whether it shows. It comes before the rollers so
    // that they lie in front of it.
    addChildComponent (*m_reversedBackground);

    m_statRoller = std::make_unique<RollerScroller>();
    m_statRoller->setBounds (watchX + rollerX, watchY + rollerY, juce::jmax (1, m_stripsMiles[0][0].getWidth()), rollerHeight);
    m_statRoller->setInterceptsMouseClicks (false, false);
    m_statRoller->showStill (&m_stripsMiles[0][0]);
    addAndMakeVisible (*m_statRoller);
    m_captionRoller = std::make_unique<RollerScroller>();
    m_captionRoller->setBounds (m_statRoller->getX(), m_statRoller->getY() - 4, m_statRoller->getWidth(), captionHeight);
    m_captionRoller->setInterceptsMouseClicks (false, false);
    m_captionRoller->showStill (&m_iconCanvas);
    addAndMakeVisible (*m_captionRoller);

    // The bubble is placed, and wrapped to the room it finds, as it shows (placeTryIt).
    m_tryIt = std::make_unique<TryItDialog> (*this, TryItDialog::textWidth);

    // The rollers were added after the buttons and would lie in front of them, so the buttons are
    // brought forward again, without taking the focus.
    m_up->toFront (false);
    m_down->toFront (false);
}

KestrowCustomizeTab::~KestrowCustomizeTab()
{
    // The try-it bubble is shown as a child of the body, not of this tab, so it is taken out of
    // whichever parent holds it.
    if (auto* parent = m_tryIt->getParentComponent())
        parent->removeChildComponent (m_tryIt.get());
    if (m_editStats != nullptr)
        removeChildComponent (m_editStats.get());
    for (auto* combo : { m_paceSpeed.get(), m_favourite.get(), m_sounds.get() })
        combo->removeListener (this);
}

juce::Button& KestrowCustomizeTab::getEditStatLoopButton() noexcept { return *m_editStatLoop; }
juce::Button& KestrowCustomizeTab::getUpButton() noexcept { return *m_up; }
juce::Button& KestrowCustomizeTab::getDownButton() noexcept { return *m_down; }

juce::ComboBox* KestrowCustomizeTab::addCombo (const char* name)
{
    // The caller takes ownership: the constructor passes the result straight to reset(). The tab
    // listens from the start, so selections made while building must be quiet.
    auto* combo = new juce::ComboBox (name);
    combo->setEditableText (false);
    combo->setJustificationType (juce::Justification::centredLeft);
    combo->addListener (this);
    combo->setWantsKeyboardFocus (false);
    addAndMakeVisible (combo);
    return combo;
}

juce::Label* KestrowCustomizeTab::addGreyLabel (const char* name, const char* key, int x, int y)
{
    auto* label = addLabel (name, translate (key), labelFont(), VornLookAndFeel::colourTextGrey);
    label->setSize (label->getWidth(), ThemeFonts::oneLineLabelHeight (labelFont(), label->getText(), 0));
    label->setTopLeftPosition (x, y);
    return label;
}

void KestrowCustomizeTab::centreHorizontally()
{
    // The block is taken to start at x 0, so half the room to its right is the shift. In a tab 600
    // wide with a right edge at 540, every child moves by 30; content wider than the tab moves
    // left.
    int right = 0;
    for (auto* child : getChildren())
        right = juce::jmax (right, child->getRight());
    const int shift = (getWidth() - right) / 2;
    for (auto* child : getChildren())
        child->setTopLeftPosition (child->getX() + shift, child->getY());
}

const juce::Image& KestrowCustomizeTab::getStripImage (bool inverted, int row, bool metric) const
{
    const int variant = inverted ? 1 : 0;
    // Both outcomes are references to member images, never temporaries, because callers pass the
    // address on to a roller.
    const auto& km = m_stripsKm[variant][row];
    return metric && km.isValid() ? km : m_stripsMiles[variant][row];
}

const juce::Image& KestrowCustomizeTab::getLabelImage (bool inverted, int row) const
{
    return m_labels[inverted ? 1 : 0][row];
}

const juce::Image& KestrowCustomizeTab::captionImage (int variant, int row) const
{
    // Rows 1 and 3 are average pace and average speed in previewTable(). They share their rolling
    // name with plain pace and speed, so a separate caption tells them apart; the other rows get
    // the blank canvas.
    return row == 1 ? m_avgPaceCaption[variant] : row == 3 ? m_avgSpeedCaption[variant] : m_iconCanvas;
}

const juce::Image& KestrowCustomizeTab::favouriteImage() const
{
    const int variant = m_inverted ? 1 : 0;
    const auto& km = m_favouriteKm[variant][m_favouriteRow];
    return isMetric() && km.isValid() ? km : m_favouriteMiles[variant][m_favouriteRow];
}

//==============================================================================
void KestrowCustomizeTab::enter()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (! device)
        return;
    // A missing attribute reads as 1, sounds off. Ids are the mode plus 1, so mode 2 selects the
    // run-only item although it is second in the list.
    const auto soundsMode = device->getAttributeAsUInteger (Keys::soundsMode, (juce::uint32) soundsOffId - 1);
    selectIfOffered (*m_sounds, (int) soundsMode + 1, juce::dontSendNotification);

    // The list comes first: selectIfOffered() below can select a row only once
    // fillFavouriteStats() has added it.
    fillFavouriteStats();

    int row = elapsedTimeRow;
    const auto lapsMode = device->getAttributeAsUInteger (Keys::lapsMode, 0);
    if (lapsMode != 0 && ! device->getAttributeAsBoolean (Keys::lapsMetricMode, false))
    {
        // Lap modes 1 to 3 are the first three rows, so mode 2 gives row 1. A higher mode keeps
        // the elapsed time row.
        if (lapsMode >= 1 && lapsMode <= 3)
            row = (int) lapsMode - 1;
    }
    else
    {
        // Reached with laps off, or with laps on and a stat as the favourite. The stored code is
        // turned into the form shown, and a stat with no row leaves elapsed time.
        const int shown = toDisplayedStat ((int) device->getAttributeAsUInteger (Keys::workoutStat, elapsedTime), &*device);
        for (size_t r = 0; r < favouriteTable().size(); ++r)
            if (favouriteTable()[r].code == shown)
            {
                row = (int) r;
                break;
            }
    }
    m_favouriteRow = row;
    selectIfOffered (*m_favourite, row + 1, juce::sendNotification);

    m_paceSpeed->setSelectedId (device->getAttributeAsBoolean (Keys::displaySpeed, false) ? speedId : paceId, juce::sendNotification);
    m_reminders->setToggleState (device->getAttributeAsBoolean (Keys::remindersEnabled, false), juce::dontSendNotification);
    // m_inverted is read from the device in deviceReady(); here it is merely shown.
    m_invertedBox->setToggleState (m_inverted, juce::dontSendNotification);
    m_reversedBackground->setVisible (m_inverted);
    repaint();
}

void KestrowCustomizeTab::fillFavouriteStats()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (! device)
        return;
    // The remembered stat is translated to the current display form: with row 5, pace, chosen and
    // the display just switched to speed, it becomes speed and row 7 is selected below. A lap row
    // gives -1.
    const int remembered = toDisplayedStat (favouriteTable()[(size_t) m_favouriteRow].code, &*device);
    // JUCE sends combo messages asynchronously, so comboBoxChanged() runs after the refill and
    // reads the final selection, not the cleared one. If nothing was selected again it finds id 0
    // and changes nothing.
    m_favourite->clear (juce::sendNotification);

    const auto lapsMode = device->getAttributeAsUInteger (Keys::lapsMode, 0);
    const bool showsSpeed = device->getAttributeAsBoolean (Keys::displaySpeed, false);
    auto* watch = device != nullptr ? WatchStatSettings::of (*device) : nullptr;
    const bool extendedStats = watch != nullptr && watch->hasExtendedStatsFirmware();
    const bool heartRateSensor = hasHeartRateSensor();
    const bool kinex = isKinexEnabled();
    for (size_t row = 0; row < favouriteTable().size(); ++row)
    {
        const int code = favouriteTable()[row].code;
        bool enabled = true;
        // At most one of the three lap rows is offered, the one for the current lap mode: mode 3
        // offers row 2. As they share code -1, a remembered lap row moves to the one now offered.
        if (row <= 2)
            enabled = lapsMode == row + 1;
        else if (code == pace || code == averagePace)
            enabled = ! showsSpeed;
        else if (code == speed || code == averageSpeed)
            enabled = showsSpeed;
        else if (code == kinexPoints)
            enabled = kinex;
        if (! enabled || (code == averagePace && ! extendedStats) || (code == heartRate && ! heartRateSensor))
            continue;
        m_favourite->addItem (translate (favouriteTable()[row].key), (int) row + 1);
        if (code == remembered)
            m_favourite->setSelectedId ((int) row + 1, juce::sendNotification);
    }
}

void KestrowCustomizeTab::deviceReady()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (! device)
        return;
    m_inverted = device->getAttributeAsBoolean (Keys::displayInverted, false);

    const auto rows = getPreviewFlags();
    // Row 0 is the fallback when no flag is set; otherwise the first offered row is taken.
    m_previewRow = 0;
    if (! rows[0])
        for (int row = 1; row < previewRows; ++row)
            if (rows[(size_t) row])
            {
                m_previewRow = row;
                break;
            }
    showPreviewStill();

    // The bubble decides its boxes and ticks when it is built, so a switch between pace and speed
    // needs a new one. The old one leaves the tab before it is destroyed.
    if (m_editStats != nullptr)
        removeChildComponent (m_editStats.get());
    // Aims the pointer at the middle of the stat loop button, measured from the bubble's top at y
    // 5: a button at y 200 and 24 high gives 207.
    const int pointerHeight = m_editStatLoop->getY() - 5 + m_editStatLoop->getHeight() / 2;
    m_editStats = std::make_unique<EditStatsDialog> (*this, pointerHeight);
    // Beside the watch, but never past the tab's right edge, which is the window's: a long
    // translation moves the bubble over the watch's strap rather than out of sight.
    m_editStats->setTopLeftPosition (juce::jmin (m_watch->getRight() - 9, getWidth() - m_editStats->getWidth()), 5);
    addChildComponent (*m_editStats);
}

void KestrowCustomizeTab::showPreviewStill()
{
    m_statRoller->showStill (&getStripImage (m_inverted, m_previewRow, isMetric()));
    m_captionRoller->showStill (&m_iconCanvas);
    m_reversedBackground->setVisible (m_inverted);
}

void KestrowCustomizeTab::exit()
{
    // The stat bubble is the tab's own child and is just hidden; the try-it bubble stands in the
    // body and would not go with the tab, so it is removed.
    if (m_editStats != nullptr)
        m_editStats->setVisible (false);
    if (auto* parent = m_tryIt->getParentComponent())
        parent->removeChildComponent (m_tryIt.get());
}

void KestrowCustomizeTab::paintOverChildren (juce::Graphics& g)
{
    const int x = m_watch->getX() + screenX, y = m_watch->getY() + screenY;
    // Drawn after the children, so the icons and the favourite lie over the reversed background.
    // They are not components, which is why a change of favourite or inversion has to call
    // repaint().
    g.drawImageAt (m_statusIcons[m_inverted ? 1 : 0], x, y);
    g.drawImageAt (favouriteImage(), x, y);
}

//==============================================================================
void KestrowCustomizeTab::comboBoxChanged (juce::ComboBox* combo)
{
    // Messages that arrive while the tab is hidden write nothing to the device.
    if (! isVisible())
        return;
    const auto device = getScreenHost().getAttachedDevice();
    if (! device)
        return;
    if (combo == m_sounds.get())
    {
        // Id 0 means no selection; less 1 it would wrap round to a huge unsigned mode.
        if (m_sounds->getSelectedId() > 0)
            device->setAttributeFromUInteger (Keys::soundsMode, (juce::uint32) (m_sounds->getSelectedId() - 1));
    }
    else if (combo == m_favourite.get())
    {
        const int row = m_favourite->getSelectedId() - 1;
        if (row < 0)
            return;
        m_favouriteRow = row;
        const int code = favouriteTable()[(size_t) row].code;
        // Lap rows have no stat code, so the stored stat is left as it was. Stats are written in
        // pace form: choosing speed stores pace.
        if (code >= 0)
            device->setAttributeFromUInteger (Keys::workoutStat, (juce::uint32) toPaceStat (code));
        // With laps on, the watch shows either the lap display or a stat as its favourite.
        if (device->getAttributeAsUInteger (Keys::lapsMode, 0) != 0)
            device->setAttributeFromBoolean (Keys::lapsMetricMode, code >= 0);
        repaint();
    }
    else if (combo == m_paceSpeed.get())
    {
        // Stored first, because fillFavouriteStats() and deviceReady() both read the display form
        // back from the device. deviceReady() also puts the preview on the first offered row and
        // replaces the stat bubble with a hidden one.
        device->setAttributeFromBoolean (Keys::displaySpeed, m_paceSpeed->getSelectedId() == speedId);
        fillFavouriteStats();
        deviceReady();
        repaint();
    }
}

void KestrowCustomizeTab::placeTryIt (juce::Component& body)
{
    // The bubble stands left of the watch, pointing at its buttons, and may reach over the
    // side navigation's empty right ends only: where the watch stands further left (longer
    // texts in the column beside it), the bubble keeps its right end and wraps narrower, as
    // little as the captions of the entries beside it ask, rather than cover one.
    if (auto* parent = m_tryIt->getParentComponent())
        parent->removeChildComponent (m_tryIt.get());
    const auto captions = sideMenuCaptionInk (body);
    int right = 0;
    // No end condition is needed here: the bubble is accepted at narrowestTextWidth at the latest,
    // even if a caption still reaches under it.
    for (int width = TryItDialog::textWidth;; --width)
    {
        auto bubble = std::make_unique<TryItDialog> (*this, width);
        // Fixed on the first pass, at full width, so narrower bubbles give up room on the left
        // alone. With the watch at x 300 in the body and a bubble 200 wide, right is 300 - 85 +
        // 200 = 415.
        if (width == TryItDialog::textWidth)
            right = getX() + m_watch->getX() - tryItReach + bubble->getWidth();
        // Worked out again for each width: a narrower text may wrap to more lines, and a taller
        // bubble centred on the same point can meet other captions.
        const int top = getY() + 90 + m_watch->getY() - bubble->getHeight() / 2;
        const int left = right - bubble->getWidth();
        // With captionClearance 4, captions reaching x 210 need a left end of 214 or more.
        if (width <= TryItDialog::narrowestTextWidth
            || captionsRight (captions, { top, top + bubble->getHeight() }) + captionClearance <= left)
        {
            bubble->setTopLeftPosition (left, top);
            m_tryIt = std::move (bubble);
            return;
        }
    }
}

void KestrowCustomizeTab::buttonClicked (juce::Button* button)
{
    if (button == m_editStatLoop.get())
    {
        // No bubble exists until deviceReady() has run with a device.
        if (m_editStats == nullptr)
            return;
        m_editStats->setVisible (true);
        // The bubble stands in the body around the tab, beside the side navigation; the
        // tab's own bounds would clip it.
        if (auto* body = getParentComponent())
        {
            // Placed on each click, since the result depends on the side menu's captions and the
            // tab's position. The body merely shows the bubble; m_tryIt keeps the ownership.
            placeTryIt (*body);
            body->addAndMakeVisible (*m_tryIt);
            m_tryIt->toFront (false);
        }
    }
    else if (button == m_moreInfo.get())
    {
        VornAlertBox box (this, translate ("KestrowCustomizeTab::run-reminders-whats-this"), {}, translate ("ButtonText::OK"), {}, true);
        getScreenHost().runModalBox (&box);
    }
    else if (button == m_up.get())
        stepPreview (getPreviewFlags(), false);
    else if (button == m_down.get())
        stepPreview (getPreviewFlags(), true);
    else if (button == m_reminders)
    {
        if (const auto device = getScreenHost().getAttachedDevice())
            device->setAttributeFromBoolean (Keys::remindersEnabled, m_reminders->getToggleState());
    }
    else if (button == m_invertedBox)
    {
        m_inverted = m_invertedBox->getToggleState();
        if (const auto device = getScreenHost().getAttachedDevice())
            device->setAttributeFromBoolean (Keys::displayInverted, m_inverted);
        m_reversedBackground->setVisible (m_inverted);
        // Both the slide-in and the still image are replaced, so neither keeps the former colours.
        m_statRoller->setSlideInImage (&getStripImage (m_inverted, m_previewRow, isMetric()));
        m_statRoller->showStill (&getStripImage (m_inverted, m_previewRow, isMetric()));
        m_captionRoller->showStill (&captionImage (m_inverted ? 1 : 0, m_previewRow));
        repaint();
    }
}

KestrowCustomizeTab::PreviewFlags KestrowCustomizeTab::getPreviewFlags() const
{
    PreviewFlags rows {};
    const auto device = getScreenHost().getAttachedDevice();
    auto* watch = device != nullptr ? WatchStatSettings::of (*device) : nullptr;
    // Without a device or a watch model no row is offered, and stepPreview() then stays where it
    // is.
    if (watch == nullptr)
        return rows;
    const auto loop = watch->getWorkoutLoop();
    for (int code = 0; code < WatchStatSettings::workoutLoopSize; ++code)
    {
        if (! loop[(size_t) code])
            continue;
        // Loop entries are stored codes; the form shown decides which row they switch on, so pace
        // switches on row 0 or row 2.
        const int shown = toDisplayedStat (code, &*device);
        for (size_t row = 0; row < previewTable().size(); ++row)
            if (previewTable()[row].code == shown)
                rows[row] = true;
    }
    // Row 10 is heart rate and row 7 kinexPoints. Their loop entries can be set although the
    // sensor or the feature is absent, so they are switched off here by position.
    if (! hasHeartRateSensor())
        rows[10] = false;
    if (! isKinexEnabled())
        rows[7] = false;
    return rows;
}

void KestrowCustomizeTab::stepPreview (const PreviewFlags& rows, bool forward)
{
    // Walks round the table until it meets an offered row or is back where it began. With 11 rows,
    // forward from 10 gives 0 and backward from 0 gives 10.
    int row = m_previewRow;
    do
        row = forward ? (row + 1) % previewRows : (row + previewRows - 1) % previewRows;
    while (row != m_previewRow && ! rows[(size_t) row]);
    // No other row is offered, so nothing rolls.
    if (row == m_previewRow)
        return;
    m_previewRow = row;
    const int variant = m_inverted ? 1 : 0;

    // The stat's name rolls in, stays a second, then its value slides in beside it.
    m_statRoller->setSlideInImage (&getStripImage (m_inverted, row, isMetric()));
    m_statRoller->startRoll (&m_labels[variant][row], forward);
    // The caption rolls in with the name, and the blank canvas takes its place when the value
    // slides in.
    m_captionRoller->setSlideInImage (&m_iconCanvas);
    m_captionRoller->startRoll (&captionImage (variant, row), forward);
    repaint();
}
} // namespace Linkora

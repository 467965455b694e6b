/*
 * Supplies the default widget images by looking up fixed resource names through skinImage. The
 * getters hold their names in static tables or inline, and the shared helpers imagesOf,
 * imageListOf and iconsFor turn tables into images. Callers pick images by position, so the order
 * of names in each table is part of the contract.
 */
#include "WidgetArtProvider.h"

#include <map>
#include <stdexcept>

namespace Linkora
{
std::pair<juce::Image, juce::Image> DefaultArtProvider::iconsFor (const IconNames& icons, const juce::String& key)
{
    // at() throws for an unknown key before an image is requested.
    const auto& names = icons.at (key);
    return { skinImage (names.first), skinImage (names.second) };
}

std::vector<juce::Image> DefaultArtProvider::getFooterButtonImages (const juce::String&) const
{
    // Three slices per state, so an image sits at state * 3 + slice: the click body is 1 * 3 + 1 =
    // 4.
    static const char* const names[] = { "footer_button_left_up_png",    "footer_button_body_up_png",    "footer_button_right_up_png",
                                         "footer_button_left_click_png", "footer_button_body_click_png", "footer_button_right_click_png",
                                         "footer_button_left_over_png",  "footer_button_body_over_png",  "footer_button_right_over_png" };
    return imageListOf (names);
}

// The kind is ignored: every entry field gets the same three slices.
ThreeSlice DefaultArtProvider::getFieldImages (const juce::String&) const
{
    return { skinImage ("field_left_png"), skinImage ("field_center_png"), skinImage ("field_right_png") };
}

std::array<juce::Image, 4> DefaultArtProvider::getRadioImages() const
{
    // The index is 2 for on plus 1 for pressed, so on and pressed is 3. The return type fixes the
    // count at four; another name here would not compile.
    static const char* const names[] = { "radio_off_png", "radio_off_click_png", "radio_on_png", "radio_on_click_png" };
    return imagesOf (names);
}

std::array<juce::Image, 4> DefaultArtProvider::getCheckBoxImages() const
{
    static const char* const names[] = { "check_box_unchecked_png", "check_box_unchecked_click_png", "check_box_checked_png",
                                         "check_box_checked_click_png" };
    return imagesOf (names);
}

std::pair<juce::Image, juce::Image> DefaultArtProvider::getSideMenuIcons (const juce::String& key) const
{
    // Built once, on the first call. Keys must match exactly, letter case included, and the gray
    // icon is the unselected one.
    static const IconNames icons {
        { "MainWindow::profile", { "side_menu_icon_profile_png", "gray_side_menu_icon_profile_png" } },
        { "MainWindow::customize", { "side_menu_icon_customize_png", "gray_side_menu_icon_customize_png" } },
        { "MainWindow::time-date", { "side_menu_icon_timedate_png", "gray_side_menu_icon_timedate_png" } },
        { "MainWindow::laps", { "side_menu_icon_lapsinterval_png", "gray_side_menu_icon_lapsinterval_png" } },
        { "MainWindow::calibrate", { "side_menu_icon_calibrate_png", "gray_side_menu_icon_calibrate_png" } },
    };
    return iconsFor (icons, key);
}

std::vector<juce::Image> DefaultArtProvider::getBatteryImages() const
{
    static const char* const names[] = { "battery1_png", "battery2_png", "battery3_png", "battery4_png", "battery5_png" };
    // The list takes its length from the table, so callers should use its size rather than assume
    // five.
    return imageListOf (names);
}

std::pair<juce::Image, juce::Image> DefaultArtProvider::getSpinUpImages() const
{
    // Here inc names the button and up or down its face, so spin_inc_down_png is the pressed face
    // of the up button.
    return { skinImage ("spin_inc_up_png"), skinImage ("spin_inc_down_png") };
}

std::pair<juce::Image, juce::Image> DefaultArtProvider::getSpinDownImages() const
{
    return { skinImage ("spin_dec_up_png"), skinImage ("spin_dec_down_png") };
}
} // namespace Linkora

#pragma once

// Names of the embedded images that the look and feel paints with. The images come from the
// theme art; each drawing falls back to a flat shape when one is missing.
namespace Linkora::SkinImages
{
constexpr const char* scrollbarDownArrowClick = "scrollbar_downarrow_click_png";
constexpr const char* scrollbarDownArrowOver = "scrollbar_downarrow_over_png";
constexpr const char* scrollbarDownArrowUp = "scrollbar_downarrow_up_png";
constexpr const char* scrollbarUpArrowClick = "scrollbar_uparrow_click_png";
constexpr const char* scrollbarUpArrowOver = "scrollbar_uparrow_over_png";
constexpr const char* scrollbarUpArrowUp = "scrollbar_uparrow_up_png";
constexpr const char* scrollbarTrack = "scrollbar_track_png";
constexpr const char* scrollbarHandleBody = "scrollbar_handle_body_expandable_png";
constexpr const char* scrollbarHandleTop = "scrollbar_handle_top_png";
constexpr const char* scrollbarHandleBottom = "scrollbar_handle_bottom_png";
constexpr const char* scrollbarHandleGrip = "scrollbar_handle_grip_png";
constexpr const char* dropdownLeft = "dropdown_left_png";
constexpr const char* dropdownCenter = "dropdown_center_png";
constexpr const char* dropdownRight = "dropdown_right_png";
constexpr const char* checkWhite = "check_white_png";
constexpr const char* checkGray = "check_gray_png";
} // namespace Linkora::SkinImages

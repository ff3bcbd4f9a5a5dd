// Control ids of the keyboard view on the main window (dialog 102).
#pragma once

#include <array>

namespace quorvel::keyview {

/// G1..G9.
inline constexpr std::array<int, 9> IDC_G_KEYS = {1000, 1001, 1002, 1003, 1004, 1140, 1141, 1142, 1143};
inline constexpr int IDC_D1 = 1016; // D1..D6: 1016..1021
inline constexpr int D_KEY_COUNT = 6;
inline constexpr int IDC_ENTER = 1070;
inline constexpr int IDC_RIGHT_BRACKET = 1055;
inline constexpr int IDC_FN = 1174;
inline constexpr int IDC_LOCK_CAPS = 1125;
inline constexpr int IDC_LOCK_NUM = 1126;
inline constexpr int IDC_LOCK_SCROLL = 1127;
inline constexpr int IDC_AB = 1128;
/// The view switch: key clicks set assignments, or toggle colour marks.
inline constexpr int IDC_SWITCH = 1144;
/// The hint on the view that says what key clicks do while the lighting is edited.
inline constexpr int IDC_KEY_HINT = 1222;

} // namespace quorvel::keyview

// Control ids of the lighting panel on the main window.
#pragma once

namespace quorvel::lighting {

inline constexpr int IDC_EFFECT_COMBO = 1146;
inline constexpr int IDC_REPORT1 = 1147;
inline constexpr int IDC_REPORT2 = 1168;
inline constexpr int IDC_REPORT3 = 1169;
inline constexpr int IDC_REPORT4 = 1170;
inline constexpr int IDC_BRIGHTNESS_SLIDER = 1178;
inline constexpr int IDC_SPEED_SLIDER = 1179;
inline constexpr int IDC_RGB_LABEL = 1207;
/// Every control of the panel lies in this range.
inline constexpr int IDC_LIGHTING_FIRST = 1146;
inline constexpr int IDC_LIGHTING_LAST = 1218;

/// TIMER_PREVIEW: the effect preview's clock, first after 100 ms, then every 50 ms.
inline constexpr int TIMER_PREVIEW = 1052;

} // namespace quorvel::lighting

// Control ids of the lighting panel on the main window, and the groups a lighting mode shows.
#pragma once

#include <array>

namespace quorvel::lighting {

inline constexpr int IDC_EFFECT_COMBO = 1146;
inline constexpr int IDC_REPORT1 = 1147;
inline constexpr int IDC_REPORT2 = 1168;
inline constexpr int IDC_REPORT3 = 1169;
inline constexpr int IDC_REPORT4 = 1170;
inline constexpr std::array<int, 4> IDC_REPORT_RATES = {IDC_REPORT1, IDC_REPORT2, IDC_REPORT3, IDC_REPORT4};
inline constexpr int IDC_LIGHT_SWITCH_LABEL = 1171;
inline constexpr int IDC_LIGHT_SWITCH = 1167;
inline constexpr int IDC_BRIGHTNESS_LABEL = 1172;
inline constexpr int IDC_BRIGHTNESS_SLIDER = 1178;
inline constexpr int IDC_SPEED_LABEL = 1166;
inline constexpr int IDC_SPEED_SLIDER = 1179;
inline constexpr int IDC_DIRECTION_LABEL = 1148;
inline constexpr int IDC_DIRECTION_FIRST = 1149;
inline constexpr int IDC_DIRECTION_SECOND = 1150;
/// The effect colour group: label, colour button, "multicolour" label and toggle.
inline constexpr int IDC_EFFECT_COLOUR_LABEL = 1154;
inline constexpr int IDC_EFFECT_COLOUR = 1155;
inline constexpr int IDC_EFFECT_MULTICOLOUR_LABEL = 1173;
inline constexpr int IDC_EFFECT_MULTICOLOUR = 1156;
/// The static colour group.
inline constexpr int IDC_STATIC_COLOUR_LABEL = 1151;
inline constexpr int IDC_STATIC_COLOUR = 1152;
inline constexpr int IDC_STATIC_MULTICOLOUR_LABEL = 1176;
inline constexpr int IDC_STATIC_MULTICOLOUR = 1175;
/// The colour choice pictures: red, yellow, green, blue.
inline constexpr std::array<int, 4> IDC_CHOICE_COLOURS = {1194, 1195, 1196, 1197};
/// The user mode group.
inline constexpr int IDC_PAINT_COLOUR_LABEL = 1159;
inline constexpr int IDC_PAINT_COLOUR = 1160;
inline constexpr int IDC_BASE_COLOUR_LABEL = 1161;
inline constexpr int IDC_BASE_COLOUR = 1162;
inline constexpr int IDC_TOOL_LABEL = 1163;
inline constexpr int IDC_TOOL_PAINT = 1164;
inline constexpr int IDC_TOOL_BASE = 1165;
inline constexpr int IDC_USER_MODE_COMBO = 1198;
/// The red, green and blue edits.
inline constexpr std::array<int, 3> IDC_RGB_EDITS = {1208, 1209, 1210};
inline constexpr int IDC_RGB_LABEL = 1207;
/// Every control of the panel lies in this range.
inline constexpr int IDC_LIGHTING_FIRST = 1146;
inline constexpr int IDC_LIGHTING_LAST = 1218;

/// The control groups a mode shows or hides (`ApplyModeVisibility`).
inline constexpr std::array<int, 3> EFFECT_AND_BRIGHTNESS_GROUP = {IDC_EFFECT_COMBO, IDC_BRIGHTNESS_LABEL,
                                                                   IDC_BRIGHTNESS_SLIDER};
inline constexpr std::array<int, 2> SPEED_GROUP = {IDC_SPEED_LABEL, IDC_SPEED_SLIDER};
inline constexpr std::array<int, 3> DIRECTION_GROUP = {IDC_DIRECTION_LABEL, IDC_DIRECTION_FIRST, IDC_DIRECTION_SECOND};
inline constexpr std::array<int, 4> EFFECT_COLOUR_GROUP = {IDC_EFFECT_COLOUR_LABEL, IDC_EFFECT_COLOUR,
                                                           IDC_EFFECT_MULTICOLOUR_LABEL, IDC_EFFECT_MULTICOLOUR};
inline constexpr std::array<int, 4> STATIC_COLOUR_GROUP = {IDC_STATIC_COLOUR_LABEL, IDC_STATIC_COLOUR,
                                                           IDC_STATIC_MULTICOLOUR_LABEL, IDC_STATIC_MULTICOLOUR};
inline constexpr std::array<int, 8> USER_MODE_GROUP = {
    IDC_PAINT_COLOUR_LABEL, IDC_PAINT_COLOUR, IDC_BASE_COLOUR_LABEL, IDC_BASE_COLOUR,
    IDC_TOOL_LABEL,         IDC_TOOL_PAINT,   IDC_TOOL_BASE,         IDC_USER_MODE_COMBO};
/// The colour swatches Color1..Color8.
inline constexpr std::array<int, 8> IDC_SWATCHES = {1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218};
/// Laid out but never shown.
inline constexpr std::array<int, 24> NEVER_SHOWN = {1157, 1158, 1180, 1181, 1182, 1183, 1184, 1186,
                                                    1187, 1188, 1189, 1190, 1191, 1192, 1193, IDC_RGB_LABEL,
                                                    1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218};

/// TIMER_PREVIEW: the effect preview's clock, first after 100 ms, then every 50 ms.
inline constexpr int TIMER_PREVIEW = 1052;

} // namespace quorvel::lighting

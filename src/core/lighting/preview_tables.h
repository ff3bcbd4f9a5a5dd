#pragma once

// The constant tables of the effect preview: colour wheels and intensity curves, the key grid the
// effects move along, and the orders and scripts of the effects that light keys one by one.
// Keys are named by their key button's control id; 255 marks an empty cell or no key.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lighting/lighting_block.h"

namespace quorvel {

inline constexpr std::size_t PREVIEW_KEY_COUNT = 104;
inline constexpr std::size_t PREVIEW_COLUMNS = 23;
inline constexpr std::size_t PREVIEW_ROWS = 6;
/// An empty cell of `PreviewMatrix`, an unused place in a script.
inline constexpr int PREVIEW_NO_KEY = 255;

inline constexpr std::size_t WHEEL_ENTRIES = 192;
inline constexpr std::size_t WHEEL256_ENTRIES = 256;

namespace preview_detail {

inline constexpr std::array<std::uint8_t, 32> RISING_RAMP = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                                             44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                                             140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<std::uint8_t, 32> FALLING_RAMP = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                                              114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                                              29,  24,  20,  16,  12,  8,   6,   4,   2,   0};
/// The rising half of `WaveCurve96`.
inline constexpr std::array<std::uint8_t, 48> WAVE_RISE = {22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,
                                                           61,  65,  69,  73,  77,  81,  85,  89,  94,  99,  104, 109,
                                                           114, 119, 124, 129, 134, 140, 146, 152, 158, 164, 170, 176,
                                                           182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
/// The slow ends of the breathing and pulse curves, below the wave's lowest value.
inline constexpr std::array<std::uint8_t, 16> LOW_TAIL = {3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20};
inline constexpr std::array<std::uint8_t, 17> PULSE_RISE = {0,  4,   8,   14,  22,  33,  45,  61, 77,
                                                            94, 114, 134, 158, 182, 206, 234, 255};

constexpr std::array<std::uint32_t, WHEEL_ENTRIES> MakeColourWheel() {
    std::array<std::uint32_t, WHEEL_ENTRIES> wheel{};
    for (std::size_t i = 0; i < 32; ++i) {
        const std::uint8_t up = RISING_RAMP[i];
        const std::uint8_t down = FALLING_RAMP[i];
        wheel[i] = ColourFromRgb(255, up, 0);
        wheel[32 + i] = ColourFromRgb(down, 255, 0);
        wheel[64 + i] = ColourFromRgb(0, 255, up);
        wheel[96 + i] = ColourFromRgb(0, down, 255);
        wheel[128 + i] = ColourFromRgb(up, 0, 255);
        wheel[160 + i] = ColourFromRgb(255, 0, down);
    }
    return wheel;
}

constexpr std::array<std::uint8_t, 96> MakeWaveCurve() {
    std::array<std::uint8_t, 96> curve{};
    for (std::size_t i = 0; i < 48; ++i) {
        curve[i] = WAVE_RISE[i];
        curve[95 - i] = WAVE_RISE[i];
    }
    return curve;
}

// A fast rise, then the wave's fall from 248 to 22 and the low tail down to 0 at entry 80.
constexpr std::array<std::uint8_t, 128> MakePulseCurve() {
    std::array<std::uint8_t, 128> curve{};
    std::size_t at = 0;
    for (const std::uint8_t v : PULSE_RISE) {
        curve[at++] = v;
    }
    for (std::size_t i = 47; i-- > 0;) {
        curve[at++] = WAVE_RISE[i];
    }
    for (std::size_t i = LOW_TAIL.size(); i-- > 0;) {
        curve[at++] = LOW_TAIL[i];
    }
    return curve; // entries 80..127 stay 0
}

// The low tail, the wave from 22 up to 255, and the same backwards.
constexpr std::array<std::uint8_t, 128> MakeBreathCurve() {
    std::array<std::uint8_t, 128> curve{};
    std::size_t at = 0;
    for (const std::uint8_t v : LOW_TAIL) {
        curve[at++] = v;
    }
    for (const std::uint8_t v : WAVE_RISE) {
        curve[at++] = v;
    }
    for (std::size_t i = 0; i < 64; ++i) {
        curve[127 - i] = curve[i];
    }
    return curve;
}

} // namespace preview_detail

/// 192 hues in six segments of 32, as 0x00BBGGRR.
inline constexpr std::array<std::uint32_t, WHEEL_ENTRIES> ColourWheel = preview_detail::MakeColourWheel();

/// `ColourWheel` followed by its entries 0..63 again: any 8-bit hue indexes it.
inline constexpr std::array<std::uint32_t, WHEEL256_ENTRIES> ColourWheel256 = [] {
    std::array<std::uint32_t, WHEEL256_ENTRIES> wheel{};
    for (std::size_t i = 0; i < WHEEL256_ENTRIES; ++i) {
        wheel[i] = ColourWheel[i % WHEEL_ENTRIES];
    }
    return wheel;
}();

/// Intensities rising from 22 to 255 and falling back symmetrically.
inline constexpr std::array<std::uint8_t, 96> WaveCurve96 = preview_detail::MakeWaveCurve();
/// A fast rise to 255, a slow fall to 0 by entry 80, then darkness.
inline constexpr std::array<std::uint8_t, 128> PulseCurve = preview_detail::MakePulseCurve();
/// A slow breath from 3 to 255 and back to 3.
inline constexpr std::array<std::uint8_t, 128> BreathCurve128 = preview_detail::MakeBreathCurve();

using PreviewColumn = std::array<int, PREVIEW_ROWS>;

/// The key grid, column 0 at the left; rows top to bottom: function row, number row, upper letter row,
/// home row, lower letter row, bottom row. Wide keys occupy several cells.
// clang-format off
inline constexpr std::array<PreviewColumn, PREVIEW_COLUMNS> PreviewMatrix = {{
    { 255,  255,  255,  255,  255, 1083}, // 0
    { 255, 1029, 1056, 1069, 1082, 1084}, // 1
    {1022, 1030, 1044, 1058, 1071, 1085}, // 2
    {1010, 1031, 1045, 1059, 1072,  255}, // 3
    {1011, 1032, 1046, 1060, 1073,  255}, // 4
    {1012, 1033, 1047, 1061, 1074,  255}, // 5
    {1013, 1034, 1048, 1062, 1075, 1090}, // 6
    { 255, 1035, 1049, 1063, 1076,  255}, // 7
    {1014, 1036, 1050, 1064, 1077,  255}, // 8
    {1015, 1037, 1051, 1065, 1078, 1086}, // 9
    {1023, 1038, 1052, 1066, 1079, 1086}, // 10
    {1024, 1039, 1053, 1067, 1080, 1174}, // 11
    {1025, 1040, 1054, 1068,  255, 1088}, // 12
    {1026, 1041, 1055, 1070,  255,  255}, // 13
    {1027, 1043, 1042,  255, 1081, 1089}, // 14
    {1028, 1043, 1042,  255, 1081, 1089}, // 15
    {1091, 1094, 1097,  255,  255, 1100}, // 16
    {1092, 1095, 1098,  255, 1103, 1101}, // 17
    {1093, 1096, 1099,  255,  255, 1102}, // 18
    { 255, 1104, 1108, 1112, 1115, 1120}, // 19
    { 255, 1105, 1109, 1113, 1116, 1120}, // 20
    { 255, 1106, 1110, 1114, 1117, 1119}, // 21
    { 255, 1107,  255, 1111, 1118,  255}, // 22
}};
// clang-format on

/**
 * The 104 keys of the preview, in a spiral from the outside in. A key's place in this list is its
 * preview position (0..103): the index of the preview's frames and key buffers.
 */
inline constexpr std::array<int, PREVIEW_KEY_COUNT> SpiralOrder = {
    1093, 1092, 1091, 1028, 1027, 1026, 1025, 1024, 1023, 1015, 1014, 1013, 1012, 1011, 1010, 1022, 1029, 1056,
    1069, 1082, 1083, 1084, 1085, 1090, 1086, 1174, 1088, 1089, 1100, 1101, 1102, 1120, 1119, 1118, 1111, 1107,
    1106, 1105, 1104, 1096, 1095, 1094, 1043, 1041, 1040, 1039, 1038, 1037, 1036, 1035, 1034, 1033, 1032, 1031,
    1030, 1044, 1058, 1071, 1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1103, 1115, 1116, 1117,
    1114, 1110, 1109, 1108, 1099, 1098, 1097, 1042, 1055, 1054, 1053, 1052, 1051, 1050, 1049, 1048, 1047, 1046,
    1045, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068, 1070, 1112, 1113};

/// The order in which the twinkling effect lights keys, as preview positions.
inline constexpr std::array<std::uint8_t, PREVIEW_KEY_COUNT> TwinkleOrder = {
    88, 24, 101, 57, 16, 69, 35, 34, 36, 51, 78, 18, 12, 66, 97, 9,  33, 41, 55, 52, 48, 95,  77,  70, 10, 23,
    39, 3,  102, 17, 65, 22, 31, 4,  85, 76, 15, 60, 54, 21, 83, 94, 6,  61, 49, 20, 5,  14,  68,  98, 71, 27,
    81, 1,  0,   87, 46, 75, 37, 73, 32, 79, 8,  29, 72, 56, 44, 99, 13, 47, 42, 93, 91, 80,  86,  89, 43, 28,
    58, 59, 38,  53, 2,  62, 64, 90, 96, 74, 92, 40, 25, 26, 7,  30, 50, 84, 45, 67, 19, 103, 100, 82, 11, 63};

inline constexpr std::size_t RING_COUNT = 12;
inline constexpr std::size_t RING_KEYS_MAX = 12;
/// The rings of the ring effect around the "O" key, from the centre outward; 255 fills a short ring.
inline constexpr std::array<std::array<int, RING_KEYS_MAX>, RING_COUNT> RingTable = {{
    {1052, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {1038, 1051, 1065, 1066, 1053, 1039, 255, 255, 255, 255, 255, 255},
    {1024, 1037, 1050, 1064, 1077, 1078, 1079, 1067, 1054, 1040, 255, 255},
    {1023, 1036, 1049, 1063, 1076, 1086, 1080, 1068, 1055, 1041, 1025, 255},
    {1015, 1035, 1048, 1062, 1075, 1174, 1081, 1070, 1042, 1043, 1026, 1027},
    {1014, 1034, 1047, 1061, 1074, 1090, 1088, 1089, 1097, 1094, 1028, 255},
    {1013, 1033, 1046, 1060, 1073, 1100, 1103, 1098, 1095, 1091, 255, 255},
    {1012, 1032, 1045, 1059, 1072, 1101, 1102, 1099, 1096, 1093, 1092, 255},
    {1011, 1031, 1044, 1058, 1071, 1085, 1115, 1112, 1108, 1104, 255, 255},
    {1010, 1030, 1056, 1069, 1082, 1084, 1120, 1116, 1113, 1109, 1105, 255},
    {1022, 1029, 1083, 1119, 1117, 1114, 1110, 1106, 255, 255, 255, 255},
    {1118, 1111, 1107, 255, 255, 255, 255, 255, 255, 255, 255, 255},
}};

inline constexpr std::size_t PRESS_SCRIPT_STEPS = 20;
inline constexpr std::size_t PRESS_STEP_KEYS = 6;
/// The key presses that open the scripted demo, one step per tick.
// clang-format off
inline constexpr std::array<std::array<int, PRESS_STEP_KEYS>, PRESS_SCRIPT_STEPS> PressScript = {{
    {1022, 1118,  255,  255,  255,  255}, // 0
    {1010, 1119,  255,  255,  255,  255}, // 1
    {1011, 1120,  255,  255,  255,  255}, // 2
    {1012, 1102, 1029, 1118,  255,  255}, // 3
    {1013, 1101, 1030, 1117,  255,  255}, // 4
    {1014, 1100, 1031, 1116,  255,  255}, // 5
    {1015, 1089, 1032, 1115, 1056, 1111}, // 6
    {1023, 1088, 1033, 1103, 1044, 1114}, // 7
    {1024, 1174, 1034, 1081, 1045, 1113}, // 8
    {1025, 1086, 1035, 1080, 1046, 1112}, // 9
    {1041, 1078, 1036, 1079, 1047,  255}, // 10
    {1055, 1065, 1037, 1078, 1048,  255}, // 11
    {1068, 1051, 1038, 1065, 1049, 1070}, // 12
    {1080, 1038, 1039, 1051, 1050, 1068}, // 13
    {1079, 1039, 1053, 1038, 1051, 1067}, // 14
    {1078, 1040, 1066, 1039, 1052, 1066}, // 15
    {1065, 1041, 1065, 1053, 1053, 1065}, // 16
    {1051, 1055, 1051, 1066, 1054,  255}, // 17
    {1038, 1068,  255,  255,  255,  255}, // 18
    {1039, 1080,  255,  255,  255,  255}, // 19
}};
// clang-format on

inline constexpr std::size_t PRESS_PAIR_COUNT = 16;
/// The pairs of keys pressed in the demo's second stage.
inline constexpr std::array<std::array<int, 2>, PRESS_PAIR_COUNT> PressPairs = {{
    {1038, 1080},
    {1039, 1079},
    {1040, 1078},
    {1041, 1065},
    {1055, 1051},
    {1068, 1038},
    {1080, 1039},
    {1079, 1040},
    {1078, 1041},
    {1065, 1055},
    {1051, 1068},
    {1052, 1067},
    {1053, 1066},
    {1054, 1052},
    {1067, 1053},
    {1066, 1054},
}};

/// The preview position of a key button, or -1 for an id that has no key in the preview (a G key,
/// the right Windows key 1087, an empty cell).
constexpr int PreviewPositionOf(int controlId) {
    for (std::size_t k = 0; k < SpiralOrder.size(); ++k) {
        if (SpiralOrder[k] == controlId) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

/// `PreviewMatrix` with each key as its preview position; -1 for an empty cell.
inline constexpr std::array<std::array<std::int8_t, PREVIEW_ROWS>, PREVIEW_COLUMNS> PreviewMatrixPositions = [] {
    std::array<std::array<std::int8_t, PREVIEW_ROWS>, PREVIEW_COLUMNS> positions{};
    for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
        for (std::size_t r = 0; r < PREVIEW_ROWS; ++r) {
            positions[c][r] = static_cast<std::int8_t>(PreviewPositionOf(PreviewMatrix[c][r]));
        }
    }
    return positions;
}();

static_assert(ColourWheel[0] == ColourFromRgb(255, 1, 0) && ColourWheel[32] == ColourFromRgb(248, 255, 0) &&
              ColourWheel[64] == ColourFromRgb(0, 255, 1));
static_assert(PulseCurve[16] == 255 && PulseCurve[17] == 248 && PulseCurve[79] == 3 && PulseCurve[80] == 0);
static_assert(BreathCurve128[17] == 24 && BreathCurve128[63] == 255 && BreathCurve128[127] == 3);

} // namespace quorvel

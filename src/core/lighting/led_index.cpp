/*
 * Maps control ids of the keyboard view to LED entries through one constant table.
 * LedIndexOfControl() settles the G buttons first and searches the table for the rest, while
 * UserModeKeyLeds() exposes the same table, so a change to a row reaches both, and a change of
 * order reaches whoever walks the span.
 */
#include "lighting/led_index.h"

#include <algorithm>

namespace quorvel {

namespace {

// Row by row of the grid; the gaps are LEDs no key of this keyboard uses.
constexpr std::array<KeyLed, USER_MODE_KEY_COUNT> KEY_LEDS = {{
    // function row
    {1022, 0},
    {1010, 1},
    {1011, 2},
    {1012, 3},
    {1013, 4},
    {1014, 5},
    {1015, 6},
    {1023, 7},
    {1024, 8},
    {1025, 9},
    {1026, 10},
    {1027, 11},
    {1028, 12},
    {1091, 14},
    {1092, 15},
    {1093, 16},
    // number row
    {1029, 21},
    {1030, 22},
    {1031, 23},
    {1032, 24},
    {1033, 25},
    {1034, 26},
    {1035, 27},
    {1036, 28},
    {1037, 29},
    {1038, 30},
    {1039, 31},
    {1040, 32},
    {1041, 33},
    {1043, 34},
    {1094, 35},
    {1095, 36},
    {1096, 37},
    {1104, 38},
    {1105, 39},
    {1106, 40},
    {1107, 41},
    // upper letter row
    {1056, 42},
    {1044, 43},
    {1045, 44},
    {1046, 45},
    {1047, 46},
    {1048, 47},
    {1049, 48},
    {1050, 49},
    {1051, 50},
    {1052, 51},
    {1053, 52},
    {1054, 53},
    {1055, 54},
    {1042, 55},
    {1097, 56},
    {1098, 57},
    {1099, 58},
    {1108, 59},
    {1109, 60},
    {1110, 61},
    {1111, 62},
    // home row
    {1069, 63},
    {1058, 64},
    {1059, 65},
    {1060, 66},
    {1061, 67},
    {1062, 68},
    {1063, 69},
    {1064, 70},
    {1065, 71},
    {1066, 72},
    {1067, 73},
    {1068, 74},
    {1070, 76},
    {1112, 80},
    {1113, 81},
    {1114, 82},
    // lower letter row
    {1082, 84},
    {1071, 86},
    {1072, 87},
    {1073, 88},
    {1074, 89},
    {1075, 90},
    {1076, 91},
    {1077, 92},
    {1078, 93},
    {1079, 94},
    {1080, 95},
    {1081, 97},
    {1103, 99},
    {1115, 101},
    {1116, 102},
    {1117, 103},
    {1118, 104},
    // bottom row
    {1083, 105},
    {1084, 106},
    {1085, 107},
    {1090, 108},
    {1086, 109},
    {1088, 111},
    {1087, 112},
    {1089, 113},
    {1100, 119},
    {1101, 120},
    {1102, 121},
    {1120, 123},
    {1119, 124},
    // Fn, not among the key buttons
    {FN_CONTROL_ID, FN_LED_INDEX},
}};

} // namespace

// The span covers static constant data and stays valid for the whole run. The table's size is
// fixed at 105: an extra row does not compile, but a missing one does and leaves a {0, 0} row at
// the end, which would make control id 0 match entry 0.
std::span<const KeyLed, USER_MODE_KEY_COUNT> UserModeKeyLeds() {
    return KEY_LEDS;
}

bool IsGKeyControl(int controlId) {
    return std::find(G_KEY_CONTROL_IDS.begin(), G_KEY_CONTROL_IDS.end(), controlId) != G_KEY_CONTROL_IDS.end();
}

int LedIndexOfControl(int controlId) {
    // The G buttons have no row in the table, so without this test they would come out as -1;
    // 1003, for example, gives 125 here.
    if (IsGKeyControl(controlId)) {
        return G_KEY_LED_INDEX;
    }
    // The ids are not in rising order (1093 is followed by 1029), so the search has to be linear.
    // Id 1043 gives 34; 1174 is found in the last row and gives 110.
    const auto found = std::find_if(KEY_LEDS.begin(), KEY_LEDS.end(),
                                    [controlId](const KeyLed& k) { return k.controlId == controlId; });
    return found == KEY_LEDS.end() ? -1 : found->ledIndex;
}

} // namespace quorvel

/*
 * Builds the main window and two smaller dialogs as lists of named rectangles, each tagged with a
 * role, a legend and a page. The keyboard part is computed from a key pitch and a table of keys;
 * the panels, bars and the two smaller dialogs use fixed pixel positions. Each builder returns a
 * new DialogLayout by value and shares only constants with the others, so they can be called in
 * any order. Inside MainLayout order does matter: the arrow frames take their size from arrow
 * controls that the keyboard step has already added. Callers then reach a control by its key
 * through find or at.
 */
#include "skinlayout.h"

#include <QtGlobal>

#include <cmath>
#include <cstdio>

namespace skingen {

namespace {

// Main window geometry. The keyboard uses a 44-pixel key pitch; a key is its pitch cell less 2 pixels
// on each side, so neighbouring keys always keep a 4-pixel gap.
constexpr int kMainWidth = 1160;
// The footer card ends at 614 + 44 = 658, which leaves 18 pixels below it. A taller card or an
// extra row has to raise this value too.
constexpr int kMainHeight = 676;
// Divisible by four, so the quarter-unit columns and widths of the key table fall on whole pixels:
// 2.25 * 44 = 99. Another pitch would bring the rounding in keyRect into play.
constexpr int kUnit = 44;
constexpr int kKeyInset = 2;

constexpr int kDeckTop = 200;
constexpr int kStripTop = 214; // D keys, flip cluster, indicators
constexpr int kStripHeight = 30;
// The strip ends at 214 + 30 = 244, so 8 pixels stay free above the function row's cells. The view
// hint reaches 5 pixels into that space.
constexpr int kFunctionRowTop = 252;
constexpr int kRowGap = 10; // between the function row and the number row

constexpr int kGColumnX = 44;
constexpr int kGColumnWidth = 55;
constexpr int kMainBlockX = kGColumnX + kGColumnWidth + 16; // 115
constexpr int kNavX = kMainBlockX + 15 * kUnit + 16;        // 791
// The pad is four units wide and ends at 939 + 176 = 1115, inside the deck card, whose right edge
// is at 1140. Widening an earlier block pushes this edge outwards.
constexpr int kNumpadX = kNavX + 3 * kUnit + 16;            // 939

// Keys give their column relative to one of these blocks, so a whole block moves by changing its
// single X constant.
enum Cluster { kMain, kNav, kNumpad };

struct KeyDef {
    // Keys with the same legend are told apart here: the main Enter is 0x01C and the number pad's
    // is 0x11C. RowOfCode turns the code into the number used in the control's name.
    int code;
    // Each key row starts 21 after the one above it (0, 21, 42, 63, 84, 105). Positions without a
    // key are skipped, so this is not the key's index in the table.
    int ledIndex;
    Cluster cluster;
    double column; // in key units from the cluster's left edge
    int row;       // 0 = function row, 1..5 below it
    double width;
    // A height of 2 covers two rows and works only from row 1 down, because the extra gap under
    // the function row is not part of a key's height.
    double height;
    const char* legend;
    // The shifted character, or an empty string for keys that carry a single legend.
    const char* legend2;
};

// The 104 keys of the board (ANSI), with the position each has in the keyboard's LED grid.
// Arrows are spelled as UTF-8 so the legends read as on a real keycap.
const KeyDef kKeys[] = {
    // function row
    {0x001, 0, kMain, 0, 0, 1, 1, "Esc", ""},
    {0x03B, 1, kMain, 2, 0, 1, 1, "F1", ""},
    {0x03C, 2, kMain, 3, 0, 1, 1, "F2", ""},
    {0x03D, 3, kMain, 4, 0, 1, 1, "F3", ""},
    {0x03E, 4, kMain, 5, 0, 1, 1, "F4", ""},
    {0x03F, 5, kMain, 6.5, 0, 1, 1, "F5", ""},
    {0x040, 6, kMain, 7.5, 0, 1, 1, "F6", ""},
    {0x041, 7, kMain, 8.5, 0, 1, 1, "F7", ""},
    {0x042, 8, kMain, 9.5, 0, 1, 1, "F8", ""},
    {0x043, 9, kMain, 11, 0, 1, 1, "F9", ""},
    {0x044, 10, kMain, 12, 0, 1, 1, "F10", ""},
    {0x057, 11, kMain, 13, 0, 1, 1, "F11", ""},
    {0x058, 12, kMain, 14, 0, 1, 1, "F12", ""},
    {0x137, 14, kNav, 0, 0, 1, 1, "PrtSc", ""},
    {0x046, 15, kNav, 1, 0, 1, 1, "ScrLk", ""},
    {0x045, 16, kNav, 2, 0, 1, 1, "Pause", ""},
    // number row
    {0x029, 21, kMain, 0, 1, 1, 1, "`", "~"},
    {0x002, 22, kMain, 1, 1, 1, 1, "1", "!"},
    {0x003, 23, kMain, 2, 1, 1, 1, "2", "@"},
    {0x004, 24, kMain, 3, 1, 1, 1, "3", "#"},
    {0x005, 25, kMain, 4, 1, 1, 1, "4", "$"},
    {0x006, 26, kMain, 5, 1, 1, 1, "5", "%"},
    {0x007, 27, kMain, 6, 1, 1, 1, "6", "^"},
    {0x008, 28, kMain, 7, 1, 1, 1, "7", "&"},
    {0x009, 29, kMain, 8, 1, 1, 1, "8", "*"},
    {0x00A, 30, kMain, 9, 1, 1, 1, "9", "("},
    {0x00B, 31, kMain, 10, 1, 1, 1, "0", ")"},
    {0x00C, 32, kMain, 11, 1, 1, 1, "-", "_"},
    {0x00D, 33, kMain, 12, 1, 1, 1, "=", "+"},
    {0x00E, 34, kMain, 13, 1, 2, 1, "Backspace", ""},
    {0x152, 35, kNav, 0, 1, 1, 1, "Insert", ""},
    {0x147, 36, kNav, 1, 1, 1, 1, "Home", ""},
    {0x149, 37, kNav, 2, 1, 1, 1, "PgUp", ""},
    {0x145, 38, kNumpad, 0, 1, 1, 1, "Num\nLock", ""},
    {0x135, 39, kNumpad, 1, 1, 1, 1, "/", ""},
    {0x037, 40, kNumpad, 2, 1, 1, 1, "*", ""},
    {0x04A, 41, kNumpad, 3, 1, 1, 1, "-", ""},
    // top letter row
    {0x00F, 42, kMain, 0, 2, 1.5, 1, "Tab", ""},
    {0x010, 43, kMain, 1.5, 2, 1, 1, "Q", ""},
    {0x011, 44, kMain, 2.5, 2, 1, 1, "W", ""},
    {0x012, 45, kMain, 3.5, 2, 1, 1, "E", ""},
    {0x013, 46, kMain, 4.5, 2, 1, 1, "R", ""},
    {0x014, 47, kMain, 5.5, 2, 1, 1, "T", ""},
    {0x015, 48, kMain, 6.5, 2, 1, 1, "Y", ""},
    {0x016, 49, kMain, 7.5, 2, 1, 1, "U", ""},
    {0x017, 50, kMain, 8.5, 2, 1, 1, "I", ""},
    {0x018, 51, kMain, 9.5, 2, 1, 1, "O", ""},
    {0x019, 52, kMain, 10.5, 2, 1, 1, "P", ""},
    {0x01A, 53, kMain, 11.5, 2, 1, 1, "[", "{"},
    {0x01B, 54, kMain, 12.5, 2, 1, 1, "]", "}"},
    {0x02B, 55, kMain, 13.5, 2, 1.5, 1, "\\", "|"},
    {0x153, 56, kNav, 0, 2, 1, 1, "Delete", ""},
    {0x14F, 57, kNav, 1, 2, 1, 1, "End", ""},
    {0x151, 58, kNav, 2, 2, 1, 1, "PgDn", ""},
    {0x047, 59, kNumpad, 0, 2, 1, 1, "7", ""},
    {0x048, 60, kNumpad, 1, 2, 1, 1, "8", ""},
    {0x049, 61, kNumpad, 2, 2, 1, 1, "9", ""},
    {0x04E, 62, kNumpad, 3, 2, 1, 2, "+", ""},
    // home row
    {0x03A, 63, kMain, 0, 3, 1.75, 1, "Caps Lock", ""},
    {0x01E, 64, kMain, 1.75, 3, 1, 1, "A", ""},
    {0x01F, 65, kMain, 2.75, 3, 1, 1, "S", ""},
    {0x020, 66, kMain, 3.75, 3, 1, 1, "D", ""},
    {0x021, 67, kMain, 4.75, 3, 1, 1, "F", ""},
    {0x022, 68, kMain, 5.75, 3, 1, 1, "G", ""},
    {0x023, 69, kMain, 6.75, 3, 1, 1, "H", ""},
    {0x024, 70, kMain, 7.75, 3, 1, 1, "J", ""},
    {0x025, 71, kMain, 8.75, 3, 1, 1, "K", ""},
    {0x026, 72, kMain, 9.75, 3, 1, 1, "L", ""},
    {0x027, 73, kMain, 10.75, 3, 1, 1, ";", ":"},
    {0x028, 74, kMain, 11.75, 3, 1, 1, "'", "\""},
    {0x01C, 76, kMain, 12.75, 3, 2.25, 1, "Enter", ""},
    {0x04B, 80, kNumpad, 0, 3, 1, 1, "4", ""},
    {0x04C, 81, kNumpad, 1, 3, 1, 1, "5", ""},
    {0x04D, 82, kNumpad, 2, 3, 1, 1, "6", ""},
    // bottom letter row
    {0x02A, 84, kMain, 0, 4, 2.25, 1, "Shift", ""},
    {0x02C, 86, kMain, 2.25, 4, 1, 1, "Z", ""},
    {0x02D, 87, kMain, 3.25, 4, 1, 1, "X", ""},
    {0x02E, 88, kMain, 4.25, 4, 1, 1, "C", ""},
    {0x02F, 89, kMain, 5.25, 4, 1, 1, "V", ""},
    {0x030, 90, kMain, 6.25, 4, 1, 1, "B", ""},
    {0x031, 91, kMain, 7.25, 4, 1, 1, "N", ""},
    {0x032, 92, kMain, 8.25, 4, 1, 1, "M", ""},
    {0x033, 93, kMain, 9.25, 4, 1, 1, ",", "<"},
    {0x034, 94, kMain, 10.25, 4, 1, 1, ".", ">"},
    {0x035, 95, kMain, 11.25, 4, 1, 1, "/", "?"},
    {0x036, 97, kMain, 12.25, 4, 2.75, 1, "Shift", ""},
    {0x148, 99, kNav, 1, 4, 1, 1, "\u2191", ""},
    {0x04F, 101, kNumpad, 0, 4, 1, 1, "1", ""},
    {0x050, 102, kNumpad, 1, 4, 1, 1, "2", ""},
    {0x051, 103, kNumpad, 2, 4, 1, 1, "3", ""},
    {0x11C, 104, kNumpad, 3, 4, 1, 2, "Enter", ""},
    // space row (Fn sits between the right Alt and the menu key, as in the LED grid)
    {0x01D, 105, kMain, 0, 5, 1.25, 1, "Ctrl", ""},
    {0x15B, 106, kMain, 1.25, 5, 1.25, 1, "Win", ""},
    {0x038, 107, kMain, 2.5, 5, 1.25, 1, "Alt", ""},
    {0x039, 108, kMain, 3.75, 5, 6.25, 1, "", ""},
    {0x138, 109, kMain, 10, 5, 1, 1, "Alt", ""},
    {0x15D, 111, kMain, 12, 5, 1, 1, "Menu", ""},
    {0x15C, 112, kMain, 13, 5, 1, 1, "Win", ""},
    {0x11D, 113, kMain, 14, 5, 1, 1, "Ctrl", ""},
    {0x14B, 119, kNav, 0, 5, 1, 1, "\u2190", ""},
    {0x150, 120, kNav, 1, 5, 1, 1, "\u2193", ""},
    {0x14D, 121, kNav, 2, 5, 1, 1, "\u2192", ""},
    {0x052, 123, kNumpad, 0, 5, 2, 1, "0", ""},
    {0x053, 124, kNumpad, 2, 5, 1, 1, ".", ""},
};

// The table leaves 110 out between the right Alt (109) and Menu (111); addKeyboard fills it with
// the separately built Fn key.
constexpr int kFnLedIndex = 110;

int clusterX(Cluster c) {
    switch (c) {
    case kMain:
        return kMainBlockX;
    case kNav:
        return kNavX;
    case kNumpad:
        return kNumpadX;
    }
    // Reached only when c holds none of the three enumerators; such a value falls back to the main
    // block.
    return kMainBlockX;
}

// Top of a row's pitch cell, not of the keycap, which starts kKeyInset lower.
int rowTop(int row) {
    if (row == 0) {
        return kFunctionRowTop;
    }
    // Row 1 starts at 252 + 44 + 10 = 306 and row 5 at 306 + 4 * 44 = 482. The gap is added once,
    // so rows 1 to 5 touch each other cell to cell.
    return kFunctionRowTop + kUnit + kRowGap + (row - 1) * kUnit;
}

// Turns key units into the pixels of a keycap. Both edges are rounded from the cluster's origin
// instead of rounding a width, so one key's right cell edge is exactly its neighbour's left one
// and rounding errors cannot add up along a row.
QRect keyRect(Cluster c, double column, int row, double width, double height) {
    const int left = clusterX(c) + static_cast<int>(std::lround(column * kUnit));
    // Tab (column 0, width 1.5) has its cell from 115 to 181 and Q starts its cell at 181. The
    // caps cover 117 to 178 and 183 to 222, which leaves the 4-pixel gap.
    const int right = clusterX(c) + static_cast<int>(std::lround((column + width) * kUnit));
    const int top = rowTop(row);
    const int bottom = top + static_cast<int>(std::lround(height * kUnit));
    // QRect built from two points includes both corners, hence the extra -1 at the right and
    // bottom. A one-unit key comes out as 40 by 40 pixels.
    return QRect(QPoint(left + kKeyInset, top + kKeyInset), QPoint(right - kKeyInset - 1, bottom - kKeyInset - 1));
}

// Names a key by its converted row, not by its raw code: the number pad's Enter, 0x11C, becomes
// KEY_09C, while the main Enter stays KEY_01C.
QString keyName(int code) {
    char buf[16];
    // %03X pads to three digits but does not cut longer values. Even eight hex digits need 4 + 8 +
    // 1 = 13 bytes, so the 16-byte buffer holds any int.
    std::snprintf(buf, sizeof buf, "KEY_%03X", RowOfCode(code));
    return QString::fromLatin1(buf);
}

// Appends a control that has no key code and no LED; code stays 0, ledIndex stays -1 and legend2
// stays empty. Keys need those fields, so addKeyboard fills its Control objects itself.
void add(DialogLayout& d, const QString& key, QRect rect, Role role, const QString& legend = QString(),
         PageTag page = PageTag::Common) {
    Control c;
    c.key = key;
    c.rect = rect;
    c.role = role;
    c.legend = legend;
    c.page = page;
    // Nothing checks for a key that is already present. With a duplicate, find would return the
    // earlier entry, so keys have to be unique within one layout. The push may also reallocate the
    // list and invalidate pointers or references into it.
    d.controls.push_back(c);
}

// Labels sit above their control: a label row and a control row per panel row.
struct PanelRow {
    int labelY;
    int controlY;
};
// A label is 18 high, so it ends at 68 + 18 = 86, 2 pixels above its control. The control ends at
// 118, 8 pixels above the next row's label at 126.
constexpr PanelRow kRow1{68, 88};
constexpr PanelRow kRow2{126, 146};
constexpr int kLabelHeight = 18;
constexpr int kControlHeight = 30;

// Places the controls of the lighting card. Many rectangles in row 2 overlap because they belong
// to different modes, so a position does not identify a control there; only its key does.
void addLightingPanel(DialogLayout& d) {
    // Column 1: the light switch, centred in the panel.
    add(d, "CONTROL_DengStatic", QRect(40, 84, 84, kLabelHeight), Role::Label);
    add(d, "CONTROL_DengStaPic", QRect(40, 108, 76, 36), Role::Bitmap, "deng");

    // Row 1: effect, brightness, speed, direction; report rate on the right.
    add(d, "CONTROL_XGcombox", QRect(160, kRow1.controlY, 210, kControlHeight), Role::Field);
    add(d, "CONTROL_LightStatic", QRect(390, kRow1.labelY, 150, kLabelHeight), Role::Label);
    // Sliders are 26 high in a 30-pixel row, so the offset of 2 centres them beside the combo box
    // and the buttons.
    add(d, "CONTROL_LightSlider", QRect(390, kRow1.controlY + 2, 150, 26), Role::Slider, "bright");
    add(d, "CONTROL_SpeedStatic", QRect(560, kRow1.labelY, 150, kLabelHeight), Role::Label);
    add(d, "CONTROL_SpeedSlider", QRect(560, kRow1.controlY + 2, 150, 26), Role::Slider, "speed");

    // Direction: after the speed slider while speed shows (suffix 2: modes 1-3, suffix 3: mode 12);
    // in the speed slider's place when speed is hidden (no suffix: mode 18).
    const struct {
        const char* suffix;
        int x;
    } directionPlaces[] = {{"", 560}, {"2", 730}, {"3", 730}};
    // Adds a label and two pictures for each place. The suffix becomes part of the key, which
    // keeps the three sets distinct: CONTROL_BLFXLStaPic, CONTROL_BLFXLStaPic2 and
    // CONTROL_BLFXLStaPic3.
    for (const auto& place : directionPlaces) {
        const QString s = QString::fromLatin1(place.suffix);
        add(d, "CONTROL_BLFXStatic" + s, QRect(place.x, kRow1.labelY, 100, kLabelHeight), Role::Label);
        add(d, "CONTROL_BLFXLStaPic" + s, QRect(place.x, kRow1.controlY, 48, kControlHeight), Role::Bitmap, "dir");
        // The two halves are 48 wide with 4 pixels between them, so the pair is exactly as wide as
        // the 100-pixel label above it.
        add(d, "CONTROL_BLFXRStaPic" + s, QRect(place.x + 52, kRow1.controlY, 48, kControlHeight), Role::Bitmap, "dir");
    }

    add(d, "CONTROL_UsbStatic", QRect(870, kRow1.labelY, 250, kLabelHeight), Role::Label);
    const char* rates[] = {"1000", "500", "250", "125"};
    for (int k = 0; k < 4; ++k) {
        // Keys count from 1 while the loop counts from 0, so FUNC_REPORT1 carries 1000 and
        // FUNC_REPORT4 carries 125. The order of rates therefore decides which button shows which
        // rate.
        add(d, QString("FUNC_REPORT%1").arg(k + 1), QRect(870 + k * 62, kRow1.controlY, 58, kControlHeight),
            Role::ReportButton, QString::fromLatin1(rates[k]));
    }

    // Row 2: the colour groups of the modes share one place under the effect combo.
    auto colourGroup = [&](const char* label, const char* button, const char* dcLabel, const char* toggle) {
        add(d, label, QRect(160, kRow2.labelY, 90, kLabelHeight), Role::Label);
        add(d, button, QRect(160, kRow2.controlY, 90, kControlHeight), Role::Field);
        add(d, dcLabel, QRect(270, kRow2.labelY, 90, kLabelHeight), Role::Label);
        add(d, toggle, QRect(270, kRow2.controlY, 64, kControlHeight), Role::Bitmap, "toggle");
    };
    colourGroup("CONTROL_HXysStatic", "CONTROL_HXysButton", "CONTROL_HXsjsStatic", "CONTROL_HXsjsStaPic");
    colourGroup("CONTROL_FYYSStatic", "CONTROL_FYYSButton", "CONTROL_FYSJSStatic", "CONTROL_FYSJSStaPic");

    const char* choices[] = {"CONTROL_HONGPIC", "CONTROL_HUANGPIC", "CONTROL_LVPIC", "CONTROL_LANPIC"};
    for (int k = 0; k < 4; ++k) {
        add(d, choices[k], QRect(160 + k * 46, kRow2.controlY, 40, kControlHeight), Role::Bitmap, "choice");
    }

    // Covers the same strip as the colour groups and the four choice pictures, from x = 160 to
    // 369.
    add(d, "CONTROL_umCombo", QRect(160, kRow2.controlY, 210, kControlHeight), Role::Field);
    add(d, "CONTROL_USERysStatic", QRect(390, kRow2.labelY, 76, kLabelHeight), Role::Label);
    add(d, "CONTROL_USERysButton", QRect(390, kRow2.controlY, 76, kControlHeight), Role::Field);
    add(d, "CONTROL_USERjsStatic", QRect(486, kRow2.labelY, 76, kLabelHeight), Role::Label);
    add(d, "CONTROL_USERjsButton", QRect(486, kRow2.controlY, 76, kControlHeight), Role::Field);
    add(d, "CONTROL_USERgjStatic", QRect(582, kRow2.labelY, 100, kLabelHeight), Role::Label);
    add(d, "CONTROL_USERgjStaPic1", QRect(582, kRow2.controlY, 44, kControlHeight), Role::Bitmap, "tool");
    add(d, "CONTROL_USERgjStaPic2", QRect(630, kRow2.controlY, 44, kControlHeight), Role::Bitmap, "tool");

    // The numeric colour entry stays visible; it sits under the report rate.
    add(d, "CONTROL_RGBStatic", QRect(870, kRow2.labelY, 250, kLabelHeight), Role::Hidden);
    // The three fields repeat the 62-pixel pitch and 58-pixel width of the report buttons, so they
    // line up with the first three of them.
    add(d, "COLOR_R", QRect(870, kRow2.controlY + 2, 58, 26), Role::Field);
    add(d, "COLOR_G", QRect(932, kRow2.controlY + 2, 58, 26), Role::Field);
    add(d, "COLOR_B", QRect(994, kRow2.controlY + 2, 58, 26), Role::Field);

    // Controls that exist but are never shown: laid out in the mode area of row 2.
    add(d, "CONTROL_JTysStatic", QRect(390, kRow2.labelY, 90, kLabelHeight), Role::Hidden);
    add(d, "CONTROL_JTysButton", QRect(390, kRow2.controlY, 90, kControlHeight), Role::Hidden);
    add(d, "CONTROL_FYCFStatic", QRect(500, kRow2.labelY, 100, kLabelHeight), Role::Hidden);
    add(d, "CONTROL_FYdjcfStatic", QRect(500, kRow2.controlY, 60, kControlHeight), Role::Hidden);
    add(d, "CONTROL_FYggcfStatc", QRect(620, kRow2.controlY, 60, kControlHeight), Role::Hidden);
    add(d, "CONTROL_FYdjcfStaPic", QRect(560, kRow2.controlY, 50, kControlHeight), Role::Hidden);
    add(d, "CONTROL_FYggcfStaPic", QRect(680, kRow2.controlY, 50, kControlHeight), Role::Hidden);
    add(d, "CONTROL_TSysStatic", QRect(390, kRow2.labelY, 90, kLabelHeight), Role::Hidden);
    add(d, "CONTROL_TSysButton", QRect(390, kRow2.controlY, 90, kControlHeight), Role::Hidden);
    add(d, "CONTROL_TSsjsStatic", QRect(500, kRow2.labelY, 90, kLabelHeight), Role::Hidden);
    add(d, "CONTROL_TSsjsStaPic", QRect(500, kRow2.controlY, 64, kControlHeight), Role::Hidden);
    add(d, "CONTROL_CDysStatic", QRect(600, kRow2.labelY, 90, kLabelHeight), Role::Hidden);
    add(d, "CONTROL_CDysButton", QRect(600, kRow2.controlY, 90, kControlHeight), Role::Hidden);
    add(d, "CONTROL_CDsjsStatic", QRect(710, kRow2.labelY, 90, kLabelHeight), Role::Hidden);
    add(d, "CONTROL_CDsjsStaPic", QRect(710, kRow2.controlY, 64, kControlHeight), Role::Hidden);
    // Eight squares of 22 pixels at a pitch of 28; the offset of 4 centres them in the 30-pixel
    // row. The last one covers x = 586 to 607.
    for (int k = 0; k < 8; ++k) {
        add(d, QString("CONTROL_Color%1").arg(k + 1), QRect(390 + k * 28, kRow2.controlY + 4, 22, 22), Role::Hidden,
            "swatch");
    }

    // Lies in the bottom bar, not in the lighting card: x = 700 to 731 falls between FUNC_DEFAULT,
    // which ends at 660, and CONTROL2_APPLY, which starts at 748.
    add(d, "CONTROL_JDTStatic", QRect(700, 562, 32, 32), Role::Busy);
}

// Adds the table's keys first, then Fn, the G and D keys, the flip cluster, the strip's buttons
// and the indicators. LEFT_ARROW and RIGHT_ARROW come from here, so this has to run before
// addArrowFrames.
void addKeyboard(DialogLayout& d) {
    for (const KeyDef& k : kKeys) {
        Control c;
        c.key = keyName(k.code);
        c.rect = keyRect(k.cluster, k.column, k.row, k.width, k.height);
        c.role = Role::KeyCap;
        // The arrow legends are multi-byte UTF-8; decoding them as Latin-1 would give several
        // wrong characters instead of one arrow. This also relies on the compiler storing narrow
        // literals as UTF-8.
        c.legend = QString::fromUtf8(k.legend);
        c.legend2 = QString::fromUtf8(k.legend2);
        c.code = k.code;
        c.ledIndex = k.ledIndex;
        d.controls.push_back(c);
    }
    {
        // Fn has no key code, so it cannot go through keyName and stays out of the table. Its code
        // remains 0, and its role keeps it apart from the KeyCap entries.
        Control fn;
        fn.key = "KEY_FN";
        fn.rect = keyRect(kMain, 11, 5, 1, 1);
        fn.role = Role::ExtraKey;
        fn.legend = "Fn";
        fn.ledIndex = kFnLedIndex;
        d.controls.push_back(fn);
    }
    // G keys: one column left of the board, from the top of the strip to the space row.
    for (int n = 0; n < 9; ++n) {
        // Nine keys at a pitch of 35: the last starts at 214 + 8 * 35 = 494 and ends one pixel
        // below the caps of the space row. The pitch is independent of kUnit, so changing the key
        // pitch breaks this alignment.
        add(d, QString("FUNC_G%1").arg(n + 1), QRect(kGColumnX, kStripTop + n * 35, kGColumnWidth, 31), Role::GKey,
            QString("G%1").arg(n + 1));
    }
    // The strip above the function row: D keys over the left of the board, the flip cluster beside
    // them, the view switch and the macro editor over the navigation block.
    for (int n = 0; n < 6; ++n) {
        // Uses the same pitch, inset and 40-pixel width as the keycaps, so each D key stands in
        // line with a one-unit column of the number row.
        add(d, QString("FUNC_D%1").arg(n + 1), QRect(kMainBlockX + n * kUnit + kKeyInset, kStripTop, 40, kStripHeight),
            Role::ExtraKey, QString("D%1").arg(n + 1));
    }
    // The flip controls keep their places for skins that draw them; this one does not, since the
    // program shows none (D1..D6 can never take the place of F1..F4).
    const int flipX = kMainBlockX + 6 * kUnit + 16;
    add(d, "FLIP_1", QRect(flipX, kStripTop, 32, kStripHeight), Role::Hidden);
    // Both arrows have to stay in the list even if a skin has no use for them, because
    // addArrowFrames looks them up with at, which ends the program when a key is absent.
    add(d, "LEFT_ARROW", QRect(flipX + 36, kStripTop, 18, kStripHeight), Role::Arrow);
    add(d, "FLIP_0", QRect(flipX + 58, kStripTop, 72, kStripHeight), Role::Hidden);
    add(d, "RIGHT_ARROW", QRect(flipX + 134, kStripTop, 18, kStripHeight), Role::Arrow);
    add(d, "FLIP_2", QRect(flipX + 156, kStripTop, 32, kStripHeight), Role::Hidden);
    // In their room the view says what key clicks do while the lighting is edited.
    const int hintX = kMainBlockX + 6 * kUnit + 6;
    // The width is what remains before FUNC_SWITCH: 791 - 16 - 156 - 8 - 385 = 226, leaving 8
    // pixels between the two. The rectangle overlaps the flip controls.
    add(d, "KEY_VIEW_HINT", QRect(hintX, kStripTop - 5, kNavX - 16 - 156 - 8 - hintX, kStripHeight + 10), Role::Label);

    add(d, "FUNC_SWITCH", QRect(kNavX - 16 - 156, kStripTop, 156, kStripHeight), Role::SwitchButton);
    // Spans the three navigation caps below it: three cells of 44 less an inset at both ends give
    // 128 pixels.
    add(d, "FUNC_MACRO", QRect(kNavX + kKeyInset, kStripTop, 3 * kUnit - 2 * kKeyInset, kStripHeight), Role::Button);

    // Indicators sit where a real board has its LEDs: above the number pad, level with the function row.
    const char* locks[] = {"LOCK_NUM", "LOCK_CAPS", "LOCK_SCROLL"};
    const char* lockLegends[] = {"NUM", "CAPS", "SCRL"};
    // Centres the 34-pixel indicators in the function row's cell: 252 + 5 = 257. The table has no
    // number pad key in row 0, so this place is free.
    const int ledY = kFunctionRowTop + (kUnit - 34) / 2;
    for (int n = 0; n < 3; ++n) {
        add(d, locks[n], QRect(kNumpadX + n * kUnit + kKeyInset, ledY, 40, 34), Role::LockLed, lockLegends[n]);
    }
    add(d, "LOCK_AB", QRect(kNumpadX + 3 * kUnit + kKeyInset, ledY, 40, 34), Role::BankLed);
}

// Lays out the sheet as a grid whose cell is the size of the left arrow control, so resizing that
// control resizes the picture as well.
void addArrowFrames(DialogLayout& d) {
    // Arrow.jpg: two columns (frame 1 plain, frame 2 lit), four rows (up/down for each side).
    const QRect left = d.at("LEFT_ARROW").rect;
    const QRect right = d.at("RIGHT_ARROW").rect;
    const int w = left.width();
    const int h = left.height();
    const struct {
        const char* name;
        bool up;
        bool left;
    } rows[] = {{"UP_ARROW_LEFT", true, true},
                {"DOWN_ARROW_LEFT", false, true},
                {"UP_ARROW_RIGHT", true, false},
                {"DOWN_ARROW_RIGHT", false, false}};
    for (int r = 0; r < 4; ++r) {
        for (int frame = 1; frame <= 2; ++frame) {
            ArrowFrame f;
            // Joins the row name and the frame number, giving keys from UP_ARROW_LEFT1 to
            // DOWN_ARROW_RIGHT2.
            f.key = QString("%1%2").arg(QString::fromLatin1(rows[r].name)).arg(frame);
            // With 18 by 30 arrows, DOWN_ARROW_RIGHT2 (r = 3, frame = 2) lies at x 18, y 90. The
            // column step and the height come from the left arrow, so both arrows need the same
            // size for right-hand frames to fit their cells.
            f.frame = QRect((frame - 1) * w, r * h, rows[r].left ? left.width() : right.width(), h);
            f.up = rows[r].up;
            f.left = rows[r].left;
            f.lit = frame == 2;
            d.arrowFrames.push_back(f);
        }
    }
    // Two columns by four rows of cells, here 36 by 120 pixels.
    d.arrowSheet = QSize(2 * w, 4 * h);
}

} // namespace

// Searches from the front, comparing the whole key with case, and returns the first match or null.
// The pointer refers into controls, so it lasts only until that list is changed or the layout is
// destroyed.
const Control* DialogLayout::find(const QString& key) const {
    for (const Control& c : controls) {
        if (c.key == key) {
            return &c;
        }
    }
    return nullptr;
}

// For keys the layout must contain. A missing key is treated as a programming error.
const Control& DialogLayout::at(const QString& key) const {
    const Control* c = find(key);
    if (c == nullptr) {
        // qFatal does not return, so the dereference below is never reached with a null pointer.
        qFatal("skin layout lacks %s", qPrintable(key));
    }
    return *c;
}

// Folds the 0x100 range into the upper half of one byte: 0x11C - 0x80 = 0x9C. Codes from 0x80 to
// 0xFF would share rows with 0x100 to 0x17F, but the key table uses no plain code above 0x58.
int RowOfCode(int code) {
    if (code < 0x100) {
        return code;
    }
    if (code < 0x200) {
        // The remainder matters only from 0x180 up, where the result wraps to 0 and would meet the
        // plain codes. The highest code in the table is 0x15D, which gives 0xDD.
        return (code - 0x80) % 256;
    }
    // Codes from 0x200 continue after the first 256 rows: 0x200 becomes 0x100.
    return code - 0x100;
}

// Card positions are written here independently of the controls placed on them. Moving the
// lighting panel, bottom bar or footer means changing the matching numbers in addLightingPanel or
// MainLayout as well.
MainZones MainWindowZones() {
    MainZones z;
    z.titleBar = QRect(0, 0, kMainWidth, 52);
    z.lightingPanel = QRect(20, 58, kMainWidth - 40, 134);
    z.deck = QRect(20, kDeckTop, kMainWidth - 40, 340);
    // Surrounds the strip with a 6-pixel margin, from the left edge of the main block to the right
    // edge of the number pad: x = 109 to 1120.
    z.keyStrip = QRect(kMainBlockX - 6, kStripTop - 6, kNumpadX + 4 * kUnit - kMainBlockX + 12, kStripHeight + 12);
    z.bottomBar = QRect(20, 550, kMainWidth - 40, 56);
    z.footer = QRect(20, 614, kMainWidth - 40, 44);
    return z;
}

DialogLayout MainLayout() {
    DialogLayout d;
    d.iniName = "Main.ini";
    d.backgroundFile = "main_back.jpg";
    d.maskFile = "main_mask.bmp";
    d.link = "https://www.example.com/quorvel";
    d.size = QSize(kMainWidth, kMainHeight);

    // Title bar: window commands on the right.
    add(d, "CONTROL_MENU", QRect(984, 12, 36, 28), Role::IconButton, "menu");
    add(d, "CONTROL_HELP", QRect(1024, 12, 36, 28), Role::IconButton, "help");
    add(d, "CONTROL_MINIMIZE", QRect(1064, 12, 36, 28), Role::IconButton, "minimize");
    add(d, "CONTROL_CLOSE", QRect(1104, 12, 36, 28), Role::IconButton, "close");

    addLightingPanel(d);
    addKeyboard(d);
    // Reads the arrow rectangles added by addKeyboard, so it cannot be moved ahead of that call.
    addArrowFrames(d);

    // Bottom bar: the profile group on the left, Apply / OK / Cancel on the right.
    add(d, "FUNC_PROFILES", QRect(40, 556, 184, 44), Role::ProfilePlate);
    // Buttons sit 10 pixels inside the bottom bar, which runs from 550 to 606. The third ends at
    // 240 + 2 * 98 + 94 = 530, before FUNC_DEFAULT at 548.
    for (int k = 0; k < 3; ++k) {
        add(d, QString("FUNC_PROFILE%1").arg(k + 1), QRect(240 + k * 98, 560, 94, 36), Role::Button);
    }
    add(d, "FUNC_DEFAULT", QRect(548, 560, 112, 36), Role::Button);
    add(d, "CONTROL2_APPLY", QRect(748, 560, 120, 36), Role::Button, "primary");
    add(d, "CONTROL_OK", QRect(876, 560, 118, 36), Role::Button);
    add(d, "CONTROL_CANCEL", QRect(1002, 560, 118, 36), Role::Button);

    // Footer: link, version, web buttons.
    add(d, "VELDOR_LINK", QRect(40, 624, 320, 24), Role::Link);
    add(d, "VELDOR_VER", QRect(820, 624, 160, 24), Role::Version);
    add(d, "CONTROL_Network", QRect(1000, 622, 30, 28), Role::IconButton, "globe");
    add(d, "CONTROL_Facebook", QRect(1040, 622, 30, 28), Role::IconButton, "people");
    add(d, "CONTROL_twitter", QRect(1080, 622, 30, 28), Role::IconButton, "bubble");
    return d;
}

// Lists the controls of every page together. Pages occupy the same panel, so rectangles of
// different pages overlap and the page tag is needed to separate them; the title, tabs, panel and
// closing buttons keep the default Common tag.
DialogLayout CompositeLayout() {
    DialogLayout d;
    d.iniName = "Composite.ini";
    d.backgroundFile = "composite_back.jpg";
    d.maskFile = "composite_mask.bmp";
    d.size = QSize(640, 480);

    add(d, "CONTROL_TITLE", QRect(16, 12, 608, 40), Role::Plate);
    add(d, "KEY_SETTING", QRect(60, 20, 440, 24), Role::Label);

    const char* tabs[] = {"CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION"};
    for (int i = 0; i < 4; ++i) {
        // The fourth tab ends at 16 + 3 * 154 + 146 = 624, flush with the right edge of the page
        // panel.
        add(d, tabs[i], QRect(16 + i * 154, 62, 146, 34), Role::Tab);
    }
    add(d, "CONTROL_MASK", QRect(16, 104, 608, 308), Role::PagePanel);

    // Single-key page.
    add(d, "TISHI_SINGLE_STATIC", QRect(36, 118, 568, 22), Role::Label, QString(), PageTag::Key);
    add(d, "FUNC_KEY_RADIO_KB", QRect(36, 158, 20, 20), Role::Field, QString(), PageTag::Key);
    // Labels are 24 high against a 20-pixel box and start 2 pixels higher, so both share a centre
    // line. The other radio and check rows follow the same rule.
    add(d, "FUNC_KEY_RADIO_KB_STATIC", QRect(62, 156, 240, 24), Role::Label, QString(), PageTag::Key);
    add(d, "FUNC_KEY_INPUT", QRect(36, 188, 456, 48), Role::Field, QString(), PageTag::Key);
    add(d, "CONTROL_CLEAR", QRect(500, 188, 48, 48), Role::IconButton, "eraser", PageTag::Key);
    add(d, "CONTROL_OSK", QRect(556, 188, 48, 48), Role::IconButton, "keyboard", PageTag::Key);
    add(d, "FUNC_KEY_RADIO_MOU", QRect(36, 260, 20, 20), Role::Field, QString(), PageTag::Key);
    add(d, "FUNC_KEY_RADIO_MOU_STATIC", QRect(62, 258, 240, 24), Role::Label, QString(), PageTag::Key);
    add(d, "FUNC_KEY_COMBO_MOU", QRect(36, 290, 320, 32), Role::Field, QString(), PageTag::Key);
    // Where the page says that a combination was typed and which key was taken.
    add(d, "FUNC_KEY_COMBINATION", QRect(36, 336, 440, 62), Role::Label, QString(), PageTag::Key);

    // Macro page.
    add(d, "MARCO_NAME_SETTING", QRect(36, 114, 300, 22), Role::Label, QString(), PageTag::Macro);
    add(d, "FUNC_MACRO_LIST", QRect(36, 140, 360, 30), Role::Field, QString(), PageTag::Macro);
    add(d, "FUNC_MACRO_ADD", QRect(404, 140, 36, 30), Role::IconButton, "plus", PageTag::Macro);
    add(d, "FUNC_MACRO_DELETE", QRect(446, 140, 36, 30), Role::IconButton, "minus", PageTag::Macro);
    add(d, "FUNC_MACRO_RECORD", QRect(494, 140, 110, 30), Role::IconTextButton, "record", PageTag::Macro);
    add(d, "FUNC_MACRO_LIST2", QRect(36, 180, 530, 186), Role::Field, QString(), PageTag::Macro);
    const char* moves[] = {"FUNC_MACRO_UP_TOP",      "FUNC_MACRO_UP",      "FUNC_MACRO_DOWN",
                           "FUNC_MACRO_DOWN_BOTTOM", "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR"};
    const char* moveGlyphs[] = {"top", "up", "down", "bottom", "trash", "clear"};
    for (int i = 0; i < 6; ++i) {
        // Six buttons at a pitch of 31 run from 180 to 362, staying beside the list, which ends at
        // 366. Keys and glyphs are paired by index, so both arrays have to keep the same order.
        add(d, moves[i], QRect(572, 180 + i * 31, 32, 27), Role::IconButton, moveGlyphs[i], PageTag::Macro);
    }
    add(d, "FUNC_MACRO_RECORD_DELAY", QRect(36, 381, 20, 20), Role::Field, QString(), PageTag::Macro);
    add(d, "FUNC_MACRO_RECORD_DELAY2", QRect(62, 379, 260, 24), Role::Label, QString(), PageTag::Macro);
    add(d, "FUNC_MACRO_CYCLES_PROMPT", QRect(360, 379, 140, 24), Role::Label, QString(), PageTag::Macro);
    add(d, "FUNC_MACRO_CYCLES", QRect(506, 377, 60, 28), Role::Field, QString(), PageTag::Macro);
    // Sits below the page panel in the row of closing buttons, yet belongs to the Macro page. It
    // ends at 304, 8 pixels before CONTROL2_APPLY.
    add(d, "FUNC_MACRO_MEMORY", QRect(16, 432, 288, 26), Role::Label, QString(), PageTag::Macro);

    // Multimedia and function-key pages.
    add(d, "MEDIA_SETTING_TISHI", QRect(36, 124, 568, 24), Role::Label, QString(), PageTag::Media);
    add(d, "FUNC_MEDIA_SELECT", QRect(36, 160, 360, 32), Role::Field, QString(), PageTag::Media);
    // Reuses the rectangles of the Media page exactly; only the keys and the page tag differ.
    add(d, "FUNCTION_KEY_SETTING_TISHI", QRect(36, 124, 568, 24), Role::Label, QString(), PageTag::Function);
    add(d, "FUNC_FUNCTION_SELECT", QRect(36, 160, 360, 32), Role::Field, QString(), PageTag::Function);

    add(d, "CONTROL2_APPLY", QRect(312, 428, 96, 34), Role::Button, "primary");
    add(d, "CONTROL_OK", QRect(420, 428, 96, 34), Role::Button);
    add(d, "CONTROL_CANCEL", QRect(528, 428, 96, 34), Role::Button);
    return d;
}

// Uses a 20-pixel margin: the right column ends at 480 + 104 = 584 of 604, and the bottom row at
// 346 + 34 = 380 of 400.
DialogLayout ProfileLayout() {
    DialogLayout d;
    d.iniName = "Profile.ini";
    d.backgroundFile = "profile_back.jpg";
    d.maskFile = "profile_mask.bmp";
    d.size = QSize(604, 400);

    // The list's columns take 410 pixels; the rest leaves room for its frame and scroll bar.
    add(d, "PROGRAM_LIST", QRect(20, 64, 444, 262), Role::Field);
    add(d, "FUNC_ADD", QRect(480, 64, 104, 34), Role::IconTextButton, "plus");
    add(d, "FUNC_LOAD", QRect(480, 106, 104, 34), Role::IconTextButton, "folder");
    add(d, "FUNC_DELETE", QRect(480, 148, 104, 34), Role::IconTextButton, "trash");
    // The dialog's title, drawn by the program in the language of the moment, right of the logo.
    add(d, "PROFILE_TITLE", QRect(264, 14, 320, 30), Role::Label);
    // What the selected file of the list can be: restored to the keyboard.
    add(d, "FUNC_RESTORE", QRect(20, 346, 210, 34), Role::IconTextButton, "keyboard");
    add(d, "CONTROL2_APPLY", QRect(264, 346, 100, 34), Role::Button, "primary");
    add(d, "CONTROL_OK", QRect(374, 346, 100, 34), Role::Button);
    add(d, "CONTROL_CANCEL", QRect(484, 346, 100, 34), Role::Button);
    return d;
}

// Takes an index from 0 and shows it from 1, so 0 gives "User 1" and 9 gives "User 10". The range
// is not checked.
QString UserModeName(int index) {
    return QString("User %1").arg(index + 1);
}

} // namespace skingen

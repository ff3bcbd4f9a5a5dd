/*
 * Checks the way from a Linux evdev code to the program's key code, and on to the Windows-style
 * keystroke built from it. Tables pair evdev constants with expected codes, and ExpectKey sends
 * each pair through the direct lookup, the lookup by native scan code and the conversion through a
 * keystroke, which must all agree. Native scan codes are the evdev code plus
 * NATIVE_SCAN_CODE_OFFSET throughout. Further tests tie the multimedia keys to their list
 * positions, and pin down what unknown or too small codes give.
 */
#include "model/evdev_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>

#include "model/key_matrix.h"
#include "model/keycodes_keystroke.h"
#include "model/media_keys.h"

namespace quorvel {
namespace {

// One expectation: the evdev constant, the key code it must become, and a label that only appears
// in failure messages. Codes from 0x100 up belong to keys with the E0 prefix, so right Ctrl is
// 0x11D beside 0x01D for the left one. The evdev number cannot simply be passed through:
// KEY_NUMLOCK is 69, or 0x45, yet must give 0x145, while 0x045 belongs to Pause.
struct EvdevCase {
    std::uint32_t evdev;
    KeyCode code;
    const char* name;
};

// The 104 keys of the keyboard view, in the order of its buttons.
// clang-format off
const EvdevCase VIEW_KEYS[] = {
    {KEY_A, 0x01E, "A"}, {KEY_B, 0x030, "B"}, {KEY_C, 0x02E, "C"}, {KEY_D, 0x020, "D"}, {KEY_E, 0x012, "E"},
    {KEY_F, 0x021, "F"}, {KEY_G, 0x022, "G"}, {KEY_H, 0x023, "H"}, {KEY_I, 0x017, "I"}, {KEY_J, 0x024, "J"},
    {KEY_K, 0x025, "K"}, {KEY_L, 0x026, "L"}, {KEY_M, 0x032, "M"}, {KEY_N, 0x031, "N"}, {KEY_O, 0x018, "O"},
    {KEY_P, 0x019, "P"}, {KEY_Q, 0x010, "Q"}, {KEY_R, 0x013, "R"}, {KEY_S, 0x01F, "S"}, {KEY_T, 0x014, "T"},
    {KEY_U, 0x016, "U"}, {KEY_V, 0x02F, "V"}, {KEY_W, 0x011, "W"}, {KEY_X, 0x02D, "X"}, {KEY_Y, 0x015, "Y"},
    {KEY_Z, 0x02C, "Z"}, {KEY_1, 0x002, "1"}, {KEY_2, 0x003, "2"}, {KEY_3, 0x004, "3"}, {KEY_4, 0x005, "4"},
    {KEY_5, 0x006, "5"}, {KEY_6, 0x007, "6"}, {KEY_7, 0x008, "7"}, {KEY_8, 0x009, "8"}, {KEY_9, 0x00A, "9"},
    {KEY_0, 0x00B, "0"}, {KEY_ENTER, 0x01C, "Enter"}, {KEY_ESC, 0x001, "Esc"}, {KEY_BACKSPACE, 0x00E, "Backspace"},
    {KEY_TAB, 0x00F, "Tab"}, {KEY_SPACE, 0x039, "Space"}, {KEY_MINUS, 0x00C, "-"}, {KEY_EQUAL, 0x00D, "="},
    {KEY_LEFTBRACE, 0x01A, "["}, {KEY_RIGHTBRACE, 0x01B, "]"}, {KEY_BACKSLASH, 0x02B, "\\"},
    {KEY_SEMICOLON, 0x027, ";"}, {KEY_APOSTROPHE, 0x028, "'"}, {KEY_GRAVE, 0x029, "`"}, {KEY_COMMA, 0x033, ","},
    {KEY_DOT, 0x034, "."}, {KEY_SLASH, 0x035, "/"}, {KEY_F1, 0x03B, "F1"}, {KEY_F2, 0x03C, "F2"},
    {KEY_F3, 0x03D, "F3"}, {KEY_F4, 0x03E, "F4"}, {KEY_F5, 0x03F, "F5"}, {KEY_F6, 0x040, "F6"}, {KEY_F7, 0x041, "F7"},
    {KEY_F8, 0x042, "F8"}, {KEY_F9, 0x043, "F9"}, {KEY_F10, 0x044, "F10"}, {KEY_F11, 0x057, "F11"},
    {KEY_F12, 0x058, "F12"}, {KEY_SYSRQ, 0x137, "Print Screen"}, {KEY_PAUSE, 0x045, "Pause"},
    {KEY_INSERT, 0x152, "Insert"}, {KEY_DELETE, 0x153, "Delete"}, {KEY_HOME, 0x147, "Home"}, {KEY_END, 0x14F, "End"},
    {KEY_PAGEUP, 0x149, "Page Up"}, {KEY_PAGEDOWN, 0x151, "Page Down"}, {KEY_UP, 0x148, "Up"},
    {KEY_DOWN, 0x150, "Down"}, {KEY_LEFT, 0x14B, "Left"}, {KEY_RIGHT, 0x14D, "Right"},
    {KEY_SCROLLLOCK, 0x046, "Scroll Lock"}, {KEY_CAPSLOCK, 0x03A, "Caps Lock"}, {KEY_COMPOSE, 0x15D, "App"},
    {KEY_LEFTCTRL, 0x01D, "Ctrl"}, {KEY_RIGHTCTRL, 0x11D, "Right Ctrl"}, {KEY_LEFTSHIFT, 0x02A, "Shift"},
    {KEY_RIGHTSHIFT, 0x036, "Right Shift"}, {KEY_LEFTALT, 0x038, "Alt"}, {KEY_RIGHTALT, 0x138, "Right Alt"},
    {KEY_LEFTMETA, 0x15B, "Win"}, {KEY_RIGHTMETA, 0x15C, "Right Win"}, {KEY_KP1, 0x04F, "Num 1"},
    {KEY_KP2, 0x050, "Num 2"}, {KEY_KP3, 0x051, "Num 3"}, {KEY_KP4, 0x04B, "Num 4"}, {KEY_KP5, 0x04C, "Num 5"},
    {KEY_KP6, 0x04D, "Num 6"}, {KEY_KP7, 0x047, "Num 7"}, {KEY_KP8, 0x048, "Num 8"}, {KEY_KP9, 0x049, "Num 9"},
    {KEY_KP0, 0x052, "Num 0"}, {KEY_NUMLOCK, 0x145, "Num Lock"}, {KEY_KPENTER, 0x11C, "Num Enter"},
    {KEY_KPDOT, 0x053, "Num ."}, {KEY_KPSLASH, 0x135, "Num /"}, {KEY_KPASTERISK, 0x037, "Num *"},
    {KEY_KPMINUS, 0x04A, "Num -"}, {KEY_KPPLUS, 0x04E, "Num +"},
};
// clang-format on

// Keys of the key table that are neither on the view nor G keys.
// clang-format off
const EvdevCase EXTRA_KEYS[] = {
    {KEY_102ND, 0x056, "K45"}, {KEY_RO, 0x073, "K56"}, {KEY_YEN, 0x07D, "K14"}, {KEY_KPCOMMA, 0x07E, "K107"},
    {KEY_KATAKANAHIRAGANA, 0x070, "ROMA"}, {KEY_HENKAN, 0x079, "CHG"}, {KEY_MUHENKAN, 0x07B, "N-CHG"},
    {KEY_HANJA, 0x071, "KL"}, {KEY_HANGEUL, 0x072, "KR"}, {KEY_F13, 0x064, "F13"}, {KEY_BREAK, 0x146, "Break"},
    {KEY_POWER, 0x15E, "Power"}, {KEY_SLEEP, 0x15F, "Sleep"}, {KEY_WAKEUP, 0x163, "Wake"},
};
// clang-format on

// The multimedia keys in the order of the key-setting dialog's list, under every code they arrive by.
const std::vector<std::uint32_t> MEDIA_EVDEV[MEDIA_KEY_COUNT] = {
    {KEY_MEDIA, KEY_CONFIG},
    {KEY_PLAYPAUSE},
    {KEY_STOPCD},
    {KEY_PREVIOUSSONG},
    {KEY_NEXTSONG},
    {KEY_VOLUMEDOWN},
    {KEY_VOLUMEUP},
    {KEY_MUTE},
    {KEY_HOMEPAGE},
    {KEY_REFRESH},
    {KEY_STOP},
    {KEY_BACK},
    {KEY_FORWARD},
    {KEY_BOOKMARKS},
    {KEY_SEARCH},
    {KEY_COMPUTER, KEY_FILE},
    {KEY_CALC},
    {KEY_MAIL, KEY_EMAIL},
};

// Runs one key through every lookup. The checks are all EXPECT, so one wrong key reports each
// route that fails and the rest of the table is still tested.
void ExpectKey(std::uint32_t evdev, KeyCode code, const char* name) {
    EXPECT_EQ(KeyOfEvdevCode(evdev).code, code) << name;
    // The offset is added here because the tables hold plain evdev codes, while this lookup takes
    // native ones and has to remove the offset itself.
    EXPECT_EQ(KeyOfNativeScanCode(evdev + NATIVE_SCAN_CODE_OFFSET).code, code) << name;
    // The keystroke built for the key converts back to the same code, as recording and capture use it.
    EXPECT_EQ(KeyCodeOfNativeScanCode(evdev + NATIVE_SCAN_CODE_OFFSET), code) << name;
    // A code can be consistent on all routes and still land on an unfilled row. Hidden list
    // positions pass, as for F13 at 0x802D; only the empty marker fails.
    EXPECT_NE(KeyCodeTable[RowOfCode(code)].listPosition, LIST_POSITION_EMPTY) << name << ": a row of the key table";
}

TEST(EvdevKeys, EveryKeyOfTheKeyboardView) {
    // The set drops duplicates, so two buttons given the same code would leave fewer than 104
    // entries even if each row passed on its own.
    std::set<KeyCode> codes;
    for (const EvdevCase& key : VIEW_KEYS) {
        ExpectKey(key.evdev, key.code, key.name);
        codes.insert(key.code);
    }
    EXPECT_EQ(codes.size(), 104u);
}

// These keys have rows in the key table but no button on the view, so they are left out of the
// count of 104. They still have to pass the same four checks.
TEST(EvdevKeys, ExtraKeysOfOtherLayoutsAndSystemKeys) {
    for (const EvdevCase& key : EXTRA_KEYS) {
        ExpectKey(key.evdev, key.code, key.name);
    }
}

TEST(EvdevKeys, MultimediaKeysGiveTheCodesOfTheirListPositions) {
    // MEDIA_EVDEV, MediaKeyList and MediaUsageList are parallel, joined only by n. An entry added
    // or moved in one must be changed at the same place in the others. Several evdev codes may
    // share a position: KEY_MEDIA and KEY_CONFIG must both give MediaKeyList[0].
    for (unsigned n = 0; n < MEDIA_KEY_COUNT; ++n) {
        for (std::uint32_t evdev : MEDIA_EVDEV[n]) {
            ExpectKey(evdev, MediaKeyList[n], "multimedia key");
            EXPECT_TRUE(IsMediaKeyCode(KeyOfEvdevCode(evdev).code)) << n;
        }
        // The list position is the one whose consumer usage the keyboard sends for a multimedia record.
        const std::uint8_t usage = KeyCodeTable[RowOfCode(MediaKeyList[n])].deviceUsage;
        // This has to be an ASSERT, because a smaller usage would make the index below negative.
        // Usages from 0xC0 up count through ConsumerUsageList: volume up, code 0x130, has usage
        // 0xC0 and so uses entry 0.
        ASSERT_GE(usage, 0xC0) << n;
        EXPECT_EQ(ConsumerUsageList[usage - 0xC0], MediaUsageList[n]) << n;
    }
    // Counter-examples: the ordinary key A, and 0, which is the answer for no key.
    EXPECT_FALSE(IsMediaKeyCode(0x01E));
    EXPECT_FALSE(IsMediaKeyCode(0));
}

TEST(EvdevKeys, UnknownCodesGiveZero) {
    // Mixes named keys without a row, bare numbers and the top of the range. The last entry is
    // chosen so that adding the offset gives exactly 0xFFFFFFFF, the largest native code, without
    // wrapping round to a small one.
    const std::uint32_t unknown[] = {KEY_RESERVED,
                                     84,
                                     KEY_ZENKAKUHANKAKU,
                                     KEY_MACRO,
                                     KEY_PRINT,
                                     KEY_FN,
                                     KEY_MAX,
                                     0x1FF,
                                     0x200,
                                     0xFFFFFFFFu - NATIVE_SCAN_CODE_OFFSET};
    for (std::uint32_t evdev : unknown) {
        // The whole EvdevKey is compared with a default one, so an unknown code must leave no
        // field filled in, not just a zero code.
        EXPECT_EQ(KeyOfEvdevCode(evdev), EvdevKey{}) << evdev;
        EXPECT_EQ(KeyCodeOfNativeScanCode(evdev + NATIVE_SCAN_CODE_OFFSET), 0) << evdev;
    }
    // Subtracting the offset from these would wrap an unsigned value round to a huge evdev code.
    // They must be turned down as unknown instead.
    for (std::uint32_t native = 0; native < NATIVE_SCAN_CODE_OFFSET; ++native) {
        EXPECT_EQ(KeyOfNativeScanCode(native), EvdevKey{}) << "below the offset: " << native;
    }
    EXPECT_EQ(KeyOfNativeScanCode(0xFFFFFFFFu), EvdevKey{});
}

TEST(EvdevKeys, KeystrokesAsAWindowsHookSeesThem) {
    // Input and expected result for one key event. The evdev code gets the offset added in the
    // loop, and the two flags tell a first press, a repeat and a release apart.
    struct Case {
        const char* what;
        std::uint32_t evdev;
        bool released;
        bool autoRepeat;
        Keystroke keystroke;
    };
    // The third flag argument says the key was already down, the fourth that it is going up. For A
    // the flags are therefore 0x001E0001 when pressed, 0x401E0001 when repeated and 0xC01E0001
    // when released. Pause and Num Lock share scan code 0x45 and differ in the extended flag as
    // well as the virtual key. A key without a virtual key gets 0xFF and keeps its scan code,
    // while an unknown one gets 0 for both.
    const Case cases[] = {
        {"A pressed", KEY_A, false, false, {0x41, KeystrokeFlags(0x1E, false, false, false)}},
        {"A repeated", KEY_A, false, true, {0x41, KeystrokeFlags(0x1E, false, true, false)}},
        {"A released", KEY_A, true, false, {0x41, KeystrokeFlags(0x1E, false, true, true)}},
        {"right Ctrl: generic virtual key, E0",
         KEY_RIGHTCTRL,
         false,
         false,
         {0x11, KeystrokeFlags(0x1D, true, false, false)}},
        {"right Shift: no E0", KEY_RIGHTSHIFT, false, false, {0x10, KeystrokeFlags(0x36, false, false, false)}},
        {"left Alt", KEY_LEFTALT, true, false, {0x12, KeystrokeFlags(0x38, false, true, true)}},
        {"Num Lock", KEY_NUMLOCK, false, false, {0x90, KeystrokeFlags(0x45, true, false, false)}},
        {"Pause", KEY_PAUSE, false, false, {0x13, KeystrokeFlags(0x45, false, false, false)}},
        {"Print Screen", KEY_SYSRQ, false, false, {0x2C, KeystrokeFlags(0x37, true, false, false)}},
        {"volume up", KEY_VOLUMEUP, false, false, {0xAF, KeystrokeFlags(0x30, true, false, false)}},
        {"no virtual key", KEY_HENKAN, false, false, {0xFF, KeystrokeFlags(0x79, false, false, false)}},
        {"unknown", KEY_FN, false, false, {0, KeystrokeFlags(0, false, false, false)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeystrokeOfNativeScanCode(c.evdev + NATIVE_SCAN_CODE_OFFSET, c.released, c.autoRepeat), c.keystroke)
            << c.what;
    }
}

} // namespace
} // namespace quorvel

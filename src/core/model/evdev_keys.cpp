/*
 * Translates Linux key numbers into key codes and Windows-style keystrokes. A table built at
 * compile time maps the evdev code to a key code, from which the virtual key follows. The native
 * scan code functions take off the offset first, and KeyCodeOfNativeScanCode() goes on through the
 * keystroke form and back to a key code. An unknown key travels the whole path as zeros and not as
 * an error.
 */
#include "model/evdev_keys.h"

#include <linux/input-event-codes.h>

#include <array>

#include "model/keycodes_keystroke.h"

namespace quorvel {

namespace {

// Several evdev codes may share one key code, as KEY_MAIL and KEY_EMAIL share 0x16C, so the table
// can't be turned round to find a single evdev code for a key.
struct EvdevRow {
    std::uint16_t evdev;
    KeyCode code;
};

// clang-format off
constexpr EvdevRow EVDEV_ROWS[] = {
    // The main block: evdev codes 1..88 follow the set-1 scan codes.
    {KEY_ESC, 0x001}, {KEY_1, 0x002}, {KEY_2, 0x003}, {KEY_3, 0x004}, {KEY_4, 0x005}, {KEY_5, 0x006},
    {KEY_6, 0x007}, {KEY_7, 0x008}, {KEY_8, 0x009}, {KEY_9, 0x00A}, {KEY_0, 0x00B}, {KEY_MINUS, 0x00C},
    {KEY_EQUAL, 0x00D}, {KEY_BACKSPACE, 0x00E}, {KEY_TAB, 0x00F},
    {KEY_Q, 0x010}, {KEY_W, 0x011}, {KEY_E, 0x012}, {KEY_R, 0x013}, {KEY_T, 0x014}, {KEY_Y, 0x015},
    {KEY_U, 0x016}, {KEY_I, 0x017}, {KEY_O, 0x018}, {KEY_P, 0x019}, {KEY_LEFTBRACE, 0x01A},
    {KEY_RIGHTBRACE, 0x01B}, {KEY_ENTER, 0x01C}, {KEY_LEFTCTRL, 0x01D},
    {KEY_A, 0x01E}, {KEY_S, 0x01F}, {KEY_D, 0x020}, {KEY_F, 0x021}, {KEY_G, 0x022}, {KEY_H, 0x023},
    {KEY_J, 0x024}, {KEY_K, 0x025}, {KEY_L, 0x026}, {KEY_SEMICOLON, 0x027}, {KEY_APOSTROPHE, 0x028},
    {KEY_GRAVE, 0x029}, {KEY_LEFTSHIFT, 0x02A}, {KEY_BACKSLASH, 0x02B},
    {KEY_Z, 0x02C}, {KEY_X, 0x02D}, {KEY_C, 0x02E}, {KEY_V, 0x02F}, {KEY_B, 0x030}, {KEY_N, 0x031},
    {KEY_M, 0x032}, {KEY_COMMA, 0x033}, {KEY_DOT, 0x034}, {KEY_SLASH, 0x035}, {KEY_RIGHTSHIFT, 0x036},
    {KEY_KPASTERISK, 0x037}, {KEY_LEFTALT, 0x038}, {KEY_SPACE, 0x039}, {KEY_CAPSLOCK, 0x03A},
    {KEY_F1, 0x03B}, {KEY_F2, 0x03C}, {KEY_F3, 0x03D}, {KEY_F4, 0x03E}, {KEY_F5, 0x03F}, {KEY_F6, 0x040},
    {KEY_F7, 0x041}, {KEY_F8, 0x042}, {KEY_F9, 0x043}, {KEY_F10, 0x044},
    {KEY_NUMLOCK, 0x145}, // Num Lock is the E0 code, Pause the plain one
    {KEY_SCROLLLOCK, 0x046},
    {KEY_KP7, 0x047}, {KEY_KP8, 0x048}, {KEY_KP9, 0x049}, {KEY_KPMINUS, 0x04A}, {KEY_KP4, 0x04B},
    {KEY_KP5, 0x04C}, {KEY_KP6, 0x04D}, {KEY_KPPLUS, 0x04E}, {KEY_KP1, 0x04F}, {KEY_KP2, 0x050},
    {KEY_KP3, 0x051}, {KEY_KP0, 0x052}, {KEY_KPDOT, 0x053},
    {KEY_102ND, 0x056}, {KEY_F11, 0x057}, {KEY_F12, 0x058},
    // Keys sent with the E0 prefix.
    {KEY_KPENTER, 0x11C}, {KEY_RIGHTCTRL, 0x11D}, {KEY_KPSLASH, 0x135},
    {KEY_SYSRQ, 0x137}, // Print Screen; Linux names it after Alt+Print Screen
    {KEY_RIGHTALT, 0x138},
    {KEY_HOME, 0x147}, {KEY_UP, 0x148}, {KEY_PAGEUP, 0x149}, {KEY_LEFT, 0x14B}, {KEY_RIGHT, 0x14D},
    {KEY_END, 0x14F}, {KEY_DOWN, 0x150}, {KEY_PAGEDOWN, 0x151}, {KEY_INSERT, 0x152}, {KEY_DELETE, 0x153},
    {KEY_PAUSE, 0x045}, {KEY_BREAK, 0x146},
    {KEY_LEFTMETA, 0x15B}, {KEY_RIGHTMETA, 0x15C}, {KEY_COMPOSE, 0x15D},
    // Keys of Japanese, Korean and Brazilian layouts and F13.
    {KEY_RO, 0x073}, {KEY_KATAKANAHIRAGANA, 0x070}, {KEY_HENKAN, 0x079}, {KEY_MUHENKAN, 0x07B},
    {KEY_YEN, 0x07D}, {KEY_KPCOMMA, 0x07E}, {KEY_HANJA, 0x071}, {KEY_HANGEUL, 0x072}, {KEY_F13, 0x064},
    // System keys.
    {KEY_POWER, 0x15E}, {KEY_SLEEP, 0x15F}, {KEY_WAKEUP, 0x163},
    // Multimedia keys, under the codes of both a PS/2 keyboard and a USB consumer control.
    {KEY_MUTE, 0x120}, {KEY_VOLUMEDOWN, 0x12E}, {KEY_VOLUMEUP, 0x130},
    {KEY_PREVIOUSSONG, 0x110}, {KEY_NEXTSONG, 0x119}, {KEY_PLAYPAUSE, 0x122}, {KEY_STOPCD, 0x124},
    {KEY_CALC, 0x121}, {KEY_HOMEPAGE, 0x132}, {KEY_SEARCH, 0x165}, {KEY_BOOKMARKS, 0x166},
    {KEY_REFRESH, 0x167}, {KEY_STOP, 0x168}, {KEY_FORWARD, 0x169}, {KEY_BACK, 0x16A},
    {KEY_COMPUTER, 0x16B}, {KEY_FILE, 0x16B},
    {KEY_MAIL, 0x16C}, {KEY_EMAIL, 0x16C},
    {KEY_MEDIA, 0x16D}, {KEY_CONFIG, 0x16D},
};
// clang-format on

constexpr std::uint32_t EVDEV_TABLE_SIZE = 0x200;

// Spreads the rows into an array indexed by evdev code. Entries without a row stay 0, which
// KeyOfEvdevCode() reads as unknown, so no row may use key code 0. If two rows had the same evdev
// code, the later one would win.
constexpr std::array<KeyCode, EVDEV_TABLE_SIZE> BuildEvdevTable() {
    std::array<KeyCode, EVDEV_TABLE_SIZE> table{};
    for (const EvdevRow& row : EVDEV_ROWS) {
        table[row.evdev] = row.code;
    }
    return table;
}

// Being constexpr, the table is filled while compiling, and a row whose evdev code is 0x200 or
// more fails the build instead of writing past the array.
constexpr std::array<KeyCode, EVDEV_TABLE_SIZE> EVDEV_TABLE = BuildEvdevTable();

// Gives the generic virtual key for Shift, Ctrl and Alt and the key table's own for the others.
// Both 0x02A and 0x036 give 0x10, so a caller that needs the side must keep the key code too. The
// left and right Meta keys are not merged.
std::uint8_t VirtualKeyOf(KeyCode code) {
    // Keystroke messages name the modifiers without their side; the scan code tells the side.
    switch (code) {
    case 0x02A:
    case 0x036:
        return 0x10; // VK_SHIFT
    case 0x01D:
    case 0x11D:
        return 0x11; // VK_CONTROL
    case 0x038:
    case 0x138:
        return 0x12; // VK_MENU
    default:
        return KeyCodeTable[RowOfCode(code)].virtualKey;
    }
}

} // namespace

EvdevKey KeyOfEvdevCode(std::uint32_t evdevCode) {
    // The range test has to come first, since the code indexes the array in the second test.
    if (evdevCode >= EVDEV_TABLE_SIZE || EVDEV_TABLE[evdevCode] == 0) {
        return {};
    }
    const KeyCode code = EVDEV_TABLE[evdevCode];
    return {code, VirtualKeyOf(code)};
}

EvdevKey KeyOfNativeScanCode(std::uint32_t nativeScanCode) {
    if (nativeScanCode < NATIVE_SCAN_CODE_OFFSET) {
        return {};
    }
    // Native code 38 becomes evdev code 30, which is KEY_A, and so key code 0x01E.
    return KeyOfEvdevCode(nativeScanCode - NATIVE_SCAN_CODE_OFFSET);
}

Keystroke KeystrokeOfNativeScanCode(std::uint32_t nativeScanCode, bool released, bool autoRepeat) {
    const EvdevKey key = KeyOfNativeScanCode(nativeScanCode);
    if (key.code == 0) {
        // The state flags are still set for an unknown key, so its release can be told from its
        // press although it has no scan code.
        return {0, KeystrokeFlags(0, false, released || autoRepeat, released)};
    }
    // The key code is split into its low byte and the E0 bit: 0x14B, the left arrow, gives scan
    // code 0x4B with the extended flag. The previous-state flag is set for a release too, because
    // the key was down before it.
    return {key.virtualKey, KeystrokeFlags(key.code & 0xFF, (key.code & 0x100) != 0, released || autoRepeat, released)};
}

KeyCode KeyCodeOfNativeScanCode(std::uint32_t nativeScanCode) {
    // Both states are passed as false, so the lookup is made as for a first press, whatever event
    // the scan code came from.
    const Keystroke keystroke = KeystrokeOfNativeScanCode(nativeScanCode, false, false);
    return KeyCodeFromKeystroke(keystroke.virtualKey, keystroke.flags);
}

} // namespace quorvel

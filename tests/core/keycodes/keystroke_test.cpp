/*
 * Checks how a Windows-style keystroke, a virtual key plus packed flags, is turned into a key
 * code. Each case builds its flags with KeystrokeFlags or Down and compares the result of
 * KeyCodeFromKeystroke; a last test fixes the bit layout of the flags themselves.
 */
#include "model/keycodes_keystroke.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// One event and the code it must give; what only labels failures.
struct Keystroke {
    const char* what;
    std::uint32_t virtualKey;
    std::uint32_t flags;
    KeyCode code;
};

// Flags of a first press: neither down before nor being released.
constexpr std::uint32_t Down(unsigned scan, bool extended = false) {
    return KeystrokeFlags(scan, extended, false, false);
}

TEST(KeyCodeFromKeystroke, TableOfKeystrokes) {
    // The scan code decides when it fits the virtual key, which separates left from right and
    // keypad from main keys. If they disagree the virtual key wins, so B with A's scan code gives
    // 0x030. Virtual key 0xFF leaves the scan code alone to decide.
    const Keystroke cases[] = {
        {"A", 0x41, Down(0x1E), 0x01E},
        {"A released", 0x41, KeystrokeFlags(0x1E, false, true, true), 0x01E},
        {"left Ctrl as VK_CONTROL", 0x11, Down(0x1D), 0x01D},
        {"right Ctrl as VK_CONTROL", 0x11, Down(0x1D, true), 0x11D},
        {"right Ctrl as VK_RCONTROL", 0xA3, Down(0x1D, true), 0x11D},
        {"left Shift as VK_SHIFT", 0x10, Down(0x2A), 0x02A},
        {"right Shift as VK_SHIFT", 0x10, Down(0x36), 0x036},
        {"right Shift marked extended", 0xA1, Down(0x36, true), 0x136},
        {"right Alt", 0x12, Down(0x38, true), 0x138},
        {"keypad 7 with Num Lock on", 0x67, Down(0x47), 0x047},
        {"keypad 7 with Num Lock off", 0x24, Down(0x47), 0x047},
        {"Home", 0x24, Down(0x47, true), 0x147},
        {"keypad 5 with Num Lock off", 0x0C, Down(0x4C), 0x04C},
        {"keypad Enter", 0x0D, Down(0x1C, true), 0x11C},
        {"Enter", 0x0D, Down(0x1C), 0x01C},
        {"Print Screen", 0x2C, Down(0x37, true), 0x137},
        {"Pause", 0x13, Down(0x45), 0x045},
        {"Num Lock", 0x90, Down(0x45, true), 0x145},
        {"left Windows", 0x5B, Down(0x5B, true), 0x15B},
        {"volume up", 0xAF, Down(0x30, true), 0x130},
        {"no virtual key: the scan code", 0xFF, Down(0x73), 0x073},
        {"no virtual key, extended", 0x1FF, Down(0x5E, true), 0x15E},
        {"no scan code: the virtual key", 0x41, 1, 0x01E},
        {"no scan code, VK_SNAPSHOT", 0x2C, 0, 0x137},
        {"no scan code, mouse button", 0x01, 0, 0},
        {"injected B with the scan code of A", 0x42, Down(0x1E), 0x030},
        {"scan code of A, unknown virtual key", 0xE8, Down(0x1E), 0},
        {"only the extended bit", 0x41, KEYSTROKE_EXTENDED, 0x01E},
    };
    for (const Keystroke& k : cases) {
        EXPECT_EQ(KeyCodeFromKeystroke(k.virtualKey, k.flags), k.code) << k.what;
    }
}

TEST(KeystrokeFlags, PlacesEachPart) {
    EXPECT_EQ(KeystrokeFlags(0x1E, false, false, false), 0x001E0001u);
    // 0xC11D0001 is the sum of a repeat count of 1, 0x1D shifted by 16, 0x01000000 for extended,
    // 0x40000000 for already down and 0x80000000 for released.
    EXPECT_EQ(KeystrokeFlags(0x1D, true, true, true), 0xC11D0001u);
    EXPECT_EQ(KeystrokeFlags(0x11E, false, false, false), 0x001E0001u) << "only the low byte is a scan code";
}

} // namespace
} // namespace quorvel

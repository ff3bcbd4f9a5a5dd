#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

class LanguageTexts;

/// Identity of a key, mouse button or desktop function: the set-1 scan code of a key, plus 0x100 for
/// keys sent with the E0 prefix, and the program's own codes 0x161, 0x162 (wheel) and 0x16E..0x17E
/// (mouse buttons, desktop functions). 0 is no key. Codes from 0x200 address G-key records.
using KeyCode = std::uint16_t;

/// One row of the key code table.
struct KeyCodeRow {
    std::uint8_t virtualKey;    ///< Windows virtual key the key produces; 0xFF for none
    std::uint16_t listPosition; ///< 0..110 in the key list; 0x8000 | n outside it; 0xFFFF for an empty row
    std::string_view englishName;
    std::uint8_t virtualKeyNumLockOff; ///< virtual key with Num Lock off (differs only on the keypad)
    std::uint8_t deviceUsage;          ///< the keyboard's usage byte (see UsageOfCode())
    std::string_view textKey;          ///< language-file key of the name (section TEXT); empty for none
};

inline constexpr std::size_t KEY_TABLE_ROWS = 256;
/// Entries of the key list of the macro editor (positions 0..110).
inline constexpr std::size_t KEY_LIST_SIZE = 111;
inline constexpr std::uint16_t LIST_POSITION_EMPTY = 0xFFFF;
/// Bit of `listPosition` marking a row that is not in the key list.
inline constexpr std::uint16_t LIST_POSITION_HIDDEN = 0x8000;
/// Rows of the table that hold a key.
inline constexpr std::size_t KEY_TABLE_FILLED_ROWS = 157;
/// Capacity of a key name, in characters with the terminator (see KeyNameOf()).
inline constexpr std::size_t KEY_NAME_CAPACITY = 260;

/// The key code table, indexed by RowOfCode().
extern const std::array<KeyCodeRow, KEY_TABLE_ROWS> KeyCodeTable;

/// HID consumer-page usages of the multimedia rows: entry n belongs to `deviceUsage` 0xC0 + n.
extern const std::array<std::uint16_t, 18> ConsumerUsageList;

/// For each virtual key, the row of the key producing it (0 = none). VK_SHIFT, VK_CONTROL and VK_MENU
/// give the left keys, VK_RETURN Enter, VK_SNAPSHOT Print Screen, VK_RSHIFT the first Right Shift row;
/// the mouse buttons, the program's function values 0x88..0x9F and 0xFF give none.
extern const std::array<std::uint8_t, 256> VirtualKeyRowTable;

/// The row of a code, in this table and among the records of a profile image: c below 0x100,
/// (c - 0x80) modulo 256 for 0x100..0x1FF, c - 0x100 from 0x200 on.
constexpr unsigned RowOfCode(KeyCode code) {
    if (code < 0x100) {
        return code;
    }
    if (code < 0x200) {
        return (code - 0x80u) & 0xFFu;
    }
    return code - 0x100u;
}

/// The canonical code of a row: r below 128, r + 128 for 128..255, r + 0x100 for the G-key rows
/// from 256 on; 0 for a row no code reaches.
constexpr KeyCode CodeOfRow(unsigned row) {
    if (row < 128) {
        return static_cast<KeyCode>(row);
    }
    if (row < 256) {
        return static_cast<KeyCode>(row + 128);
    }
    if (row <= 0xFEFF) {
        return static_cast<KeyCode>(row + 0x100);
    }
    return 0;
}

/// The display name of a code in the current language, cut to `capacity` - 1 characters (the
/// capacity counts a terminator, as for a fixed name buffer). A code whose row has no name is named by
/// the "UNKNOWN_KEY" text filled with the code.
std::string KeyNameOf(const LanguageTexts& texts, KeyCode code, std::size_t capacity = KEY_NAME_CAPACITY);

/// The name of the key at a position of the key list; empty when no row has that position or the row
/// has no name.
std::string KeyNameAtPosition(const LanguageTexts& texts, unsigned position);

/// The code of the key at a position of the key list; 0 when none. A list without selection passes
/// 0xFFFF, which gives 0.
KeyCode CodeAtPosition(unsigned position);

/// The key-list position of a code's row (0x8000 | n for a key outside the list, 0xFFFF for an empty
/// row or a code past the table).
std::uint16_t PositionOfCode(KeyCode code);

/// A usage page and usage of the keyboard.
struct DeviceUsage {
    std::uint16_t page;
    std::uint16_t usage;
    bool operator==(const DeviceUsage&) const = default;
};

/// The usage the keyboard knows a code by: (0, 0) for none, (1, u) for the system controls
/// 0x81..0x83, (2, u) for the mouse usages 0xF1..0xF8, (7, u) otherwise — the multimedia rows
/// included (their consumer usage is in ConsumerUsageList).
DeviceUsage UsageOfCode(KeyCode code);

/// The code of a usage: page 7 by its low byte, page 1 for 0x81..0x83, page 12 through
/// ConsumerUsageList; the lowest row with that usage byte wins; 0 when none.
KeyCode CodeOfUsage(unsigned page, unsigned usage);

} // namespace quorvel

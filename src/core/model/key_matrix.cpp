/*
 * Converts between the keyboard's key matrix, three bytes (type, sub, value) per entry, and the
 * records of a profile image. The default matrix ties the two together: decoding an entry's
 * default gives the key at that position, and the key's row gives the record. EncodeKeyMatrix()
 * writes the records over a copy of the defaults, and DecodeKeyMatrix() turns the entries that
 * differ from the defaults back into records. Both directions therefore need the same default
 * matrix, or assignments would land on other keys.
 */
#include "model/key_matrix.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr std::uint8_t TYPE_MOUSE = 1;
constexpr std::uint8_t TYPE_KEY = 2;
constexpr std::uint8_t TYPE_CONSUMER = 3;
constexpr std::uint8_t TYPE_SYSTEM = 4;
constexpr std::uint8_t TYPE_MACRO = 5;
constexpr std::uint8_t TYPE_G_KEY = 6;

constexpr std::uint8_t SUB_MOUSE_BUTTON = 1;
constexpr std::uint8_t SUB_WHEEL = 5;
constexpr std::uint8_t SUB_MODIFIER = 1;
constexpr std::uint8_t SUB_USAGE = 2;
constexpr std::uint8_t SUB_PLAY_MACRO = 1;
constexpr std::uint8_t SUB_STOP_MACRO = 2;
constexpr std::uint8_t SUB_FUNCTION = 5;
constexpr std::uint8_t SUB_G_KEY = 0xA2;

// Indexed by bit number of the modifier mask: bit 7, mask 0x80, is 0x15C. EncodeKey() spells out
// the same pairs the other way round, so a change to one needs the same change in the other.
constexpr KeyCode MODIFIER_CODES[8] = {0x01D, 0x02A, 0x038, 0x15B, 0x11D, 0x036, 0x138, 0x15C};

constexpr KeyCode MOUSE_LEFT = 0x171;
constexpr KeyCode MOUSE_RIGHT = 0x172;
constexpr KeyCode MOUSE_MIDDLE = 0x173;
constexpr KeyCode WHEEL_UP = 0x161;
constexpr KeyCode WHEEL_DOWN = 0x162;

// Positions missing from the list, such as 6 and 7, stay all zero. The entries of type 5 decode to
// no key, so EncodeKeyMatrix() passes them on unchanged.
constexpr KeyMatrix MakeBuiltInMatrix() {
    struct Entry {
        unsigned position;
        std::uint8_t type, sub, value;
    };
    constexpr Entry entries[] = {
        {0, 5, 0, 0},     {1, 5, 0, 0},     {2, 5, 0, 0},     {3, 5, 0, 0},     {4, 5, 0, 0},     {5, 5, 0, 0},
        {8, 2, 2, 0x29},  {9, 2, 2, 0x35},  {10, 2, 2, 0x2B}, {11, 2, 2, 0x39}, {12, 2, 1, 0x02}, {13, 2, 1, 0x01},
        {16, 2, 2, 0x3A}, {17, 2, 2, 0x1E}, {18, 2, 2, 0x14}, {19, 2, 2, 0x04}, {20, 2, 2, 0x1D}, {21, 2, 1, 0x08},
        {24, 2, 2, 0x3B}, {25, 2, 2, 0x1F}, {26, 2, 2, 0x1A}, {27, 2, 2, 0x16}, {28, 2, 2, 0x1B}, {29, 2, 1, 0x04},
        {32, 2, 2, 0x3C}, {33, 2, 2, 0x20}, {34, 2, 2, 0x08}, {35, 2, 2, 0x07}, {36, 2, 2, 0x06}, {37, 2, 2, 0x2C},
        {38, 2, 2, 0x46}, {40, 2, 2, 0x3D}, {41, 2, 2, 0x21}, {42, 2, 2, 0x15}, {43, 2, 2, 0x09}, {44, 2, 2, 0x19},
        {45, 2, 1, 0x40}, {46, 2, 2, 0x47}, {48, 2, 2, 0x3E}, {49, 2, 2, 0x22}, {50, 2, 2, 0x17}, {51, 2, 2, 0x0A},
        {52, 2, 2, 0x05}, {53, 5, 2, 0x02}, {54, 2, 2, 0x2E}, {56, 2, 2, 0x3F}, {57, 2, 2, 0x23}, {58, 2, 2, 0x1C},
        {59, 2, 2, 0x0B}, {60, 2, 2, 0x11}, {61, 2, 2, 0x65}, {62, 2, 2, 0x48},
    };
    KeyMatrix matrix{};
    for (const Entry& e : entries) {
        // An entry takes three consecutive bytes, so position 8 fills bytes 24 to 26.
        matrix[3 * e.position] = e.type;
        matrix[3 * e.position + 1] = e.sub;
        matrix[3 * e.position + 2] = e.value;
    }
    return matrix;
}

constexpr KeyMatrix BUILT_IN_MATRIX = MakeBuiltInMatrix();

// The reverse of indexing MediaUsageList: usage 0x00CD gives 1, and a usage outside the list gives
// -1.
int MediaPositionOf(std::uint16_t usage) {
    for (std::size_t i = 0; i < MediaUsageList.size(); ++i) {
        if (MediaUsageList[i] == usage) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Modifiers are sent as a bit mask, mouse buttons and the wheel under the mouse type, and other
// codes as a keyboard usage.
SlotAction EncodeKey(std::uint32_t code) {
    switch (code) {
    case 0x01D:
        return {TYPE_KEY, SUB_MODIFIER, 0x01};
    case 0x02A:
        return {TYPE_KEY, SUB_MODIFIER, 0x02};
    case 0x038:
        return {TYPE_KEY, SUB_MODIFIER, 0x04};
    case 0x15B:
        return {TYPE_KEY, SUB_MODIFIER, 0x08};
    case 0x11D:
        return {TYPE_KEY, SUB_MODIFIER, 0x10};
    case 0x036:
        return {TYPE_KEY, SUB_MODIFIER, 0x20};
    case 0x138:
        return {TYPE_KEY, SUB_MODIFIER, 0x40};
    case 0x15C:
        return {TYPE_KEY, SUB_MODIFIER, 0x80};
    case MOUSE_LEFT:
        return {TYPE_MOUSE, SUB_MOUSE_BUTTON, 0x01};
    case MOUSE_RIGHT:
        return {TYPE_MOUSE, SUB_MOUSE_BUTTON, 0x02};
    case MOUSE_MIDDLE:
        return {TYPE_MOUSE, SUB_MOUSE_BUTTON, 0x04};
    case WHEEL_UP:
        return {TYPE_MOUSE, SUB_WHEEL, 0x01};
    case WHEEL_DOWN:
        return {TYPE_MOUSE, SUB_WHEEL, 0xFF};
    default: {
        // A code past 16 bits names no key; it sends "no usage" like any key without one.
        const DeviceUsage usage = code <= 0xFFFF ? UsageOfCode(static_cast<KeyCode>(code)) : DeviceUsage{0, 0};
        // Page 7 is the HID keyboard page, the one this entry type stands for. A code whose usage
        // lies on another page gets value 0, because its number would mean a different key here.
        return {TYPE_KEY, SUB_USAGE, static_cast<std::uint8_t>(usage.page == 7 ? usage.usage : 0)};
    }
    }
}

} // namespace

const std::array<std::uint16_t, 18> MediaUsageList = {
    0x0183, 0x00CD, 0x00B7, 0x00B6, 0x00B5, 0x00EA, 0x00E9, 0x00E2, 0x0223,
    0x0227, 0x0226, 0x0224, 0x0225, 0x022A, 0x0221, 0x0194, 0x0192, 0x018A,
};

// A position past the matrix gives an all-zero entry, which DecodeSlotCode() turns into "no key".
SlotAction EntryAt(const KeyMatrix& matrix, unsigned position) {
    if (position >= KEY_MATRIX_ENTRIES) {
        return {};
    }
    return {matrix[3 * position], matrix[3 * position + 1], matrix[3 * position + 2]};
}

void SetEntry(KeyMatrix& matrix, unsigned position, SlotAction action) {
    if (position >= KEY_MATRIX_ENTRIES) {
        return;
    }
    matrix[3 * position] = action.type;
    matrix[3 * position + 1] = action.sub;
    matrix[3 * position + 2] = action.value;
}

const KeyMatrix& BuiltInDefaultKeyMatrix() {
    return BUILT_IN_MATRIX;
}

// The lowest set bit decides, since a record holds one key code: mask 0x06 gives 0x02A and drops
// 0x04. An empty mask gives 0.
KeyCode CodeOfModifierMask(std::uint8_t mask) {
    for (unsigned bit = 0; bit < 8; ++bit) {
        if (mask & (1u << bit)) {
            return MODIFIER_CODES[bit];
        }
    }
    return 0;
}

// Names the key an entry sends, or 0 when it sends none that can be named, as with macro entries.
// Applied to a default entry, it tells which key sits at that position.
KeyCode DecodeSlotCode(SlotAction entry) {
    switch (entry.type) {
    case TYPE_MOUSE:
        if (entry.sub == SUB_MOUSE_BUTTON) {
            switch (entry.value) {
            case 0x01:
                return MOUSE_LEFT;
            case 0x02:
                return MOUSE_RIGHT;
            case 0x04:
                return MOUSE_MIDDLE;
            default:
                return 0;
            }
        }
        if (entry.sub == SUB_WHEEL) {
            return entry.value == 0x01 ? WHEEL_UP : entry.value == 0xFF ? WHEEL_DOWN : 0;
        }
        return 0;
    case TYPE_KEY:
        // A sub other than SUB_USAGE is read as a modifier entry, so its value is taken as a mask.
        return entry.sub == SUB_USAGE ? CodeOfUsage(7, entry.value) : CodeOfModifierMask(entry.value);
    case TYPE_CONSUMER:
        // The 16-bit usage is split with its low byte in `sub`: 0x83 and 0x01 make 0x0183.
        return CodeOfUsage(12, static_cast<unsigned>(entry.sub | (entry.value << 8)));
    case TYPE_SYSTEM:
        return CodeOfUsage(1, static_cast<unsigned>(entry.sub | (entry.value << 8)));
    case TYPE_G_KEY:
        if (entry.sub == SUB_G_KEY && entry.value >= 1 && entry.value <= G_KEY_RECORDS) {
            // Values start at 1, so the first one gives 0x200.
            return static_cast<KeyCode>(0x1FF + entry.value);
        }
        return 0;
    default:
        return 0;
    }
}

// Checks that each main key is sent by at least one entry. Where the keys sit, repeated keys and
// additional keys make no difference.
bool CouldBeFactoryKeyMatrix(const KeyMatrix& matrix) {
    // Esc, Tab, Backspace, Enter, Space, 1..0, and the letter rows Q..P, A..L, Z..M.
    constexpr KeyCode MAIN_KEYS[] = {
        0x001, 0x00F, 0x00E, 0x01C, 0x039, 0x002, 0x003, 0x004, 0x005, 0x006, 0x007, 0x008, 0x009, 0x00A,
        0x00B, 0x010, 0x011, 0x012, 0x013, 0x014, 0x015, 0x016, 0x017, 0x018, 0x019, 0x01E, 0x01F, 0x020,
        0x021, 0x022, 0x023, 0x024, 0x025, 0x026, 0x02C, 0x02D, 0x02E, 0x02F, 0x030, 0x031, 0x032,
    };
    // Every main key's code is below 0x40.
    std::array<bool, 0x40> placed{};
    for (unsigned position = 0; position < KEY_MATRIX_ENTRIES; ++position) {
        const KeyCode code = DecodeSlotCode(EntryAt(matrix, position));
        // Larger codes are no main keys and would index past the array. Entries without a key mark
        // index 0, which is not among the keys tested below. A main key of 0x40 or above would
        // need a larger array.
        if (code < placed.size()) {
            placed[code] = true;
        }
    }
    return std::ranges::all_of(MAIN_KEYS, [&](KeyCode code) { return placed[code]; });
}

// Turns one record into its matrix entry. Default and program records leave the key's own entry in
// place, while disabled and text records give an all-zero entry, so the matrix alone can't tell
// those two apart.
SlotAction EncodeRecord(const KeyAction& record, SlotAction defaultEntry, std::span<const MacroRecord> macros) {
    switch (record.kind) {
    case KIND_DEFAULT:
    case KIND_PROGRAM:
        return defaultEntry;
    case KIND_DISABLED:
    case KIND_TEXT:
        return {};
    case KIND_KEY:
        return EncodeKey(record.code);
    case KIND_MACRO: {
        // The entry carries the macro's position in `macros`, not its id. Reordering the macros
        // thus changes the matrix even when no record has changed.
        const int position = FindMacroIndexIn(macros, static_cast<std::uint16_t>(record.code & 0xFFFF));
        return {TYPE_MACRO, SUB_PLAY_MACRO, static_cast<std::uint8_t>(position)};
    }
    case KIND_STOP_MACRO:
        return {TYPE_MACRO, SUB_STOP_MACRO, 0};
    case KIND_MEDIA:
        if (record.code >= MediaUsageList.size()) {
            return defaultEntry;
        }
        // Low byte first, as DecodeSlotCode() reads it: list position 0, usage 0x0183, becomes {3,
        // 0x83, 0x01}.
        return {TYPE_CONSUMER, static_cast<std::uint8_t>(MediaUsageList[record.code] & 0xFF),
                static_cast<std::uint8_t>(MediaUsageList[record.code] >> 8)};
    case KIND_FUNCTION:
        return {TYPE_MACRO, SUB_FUNCTION, static_cast<std::uint8_t>(record.code & 0xFF)};
    default:
        return defaultEntry;
    }
}

KeyMatrix EncodeKeyMatrix(const ProfileImage& image, unsigned slot, const KeyMatrix& defaults,
                          std::span<const MacroRecord> macros) {
    // Starting from the defaults keeps the entries that no record governs, and makes a slot out of
    // range give the plain default matrix.
    KeyMatrix matrix = defaults;
    if (slot >= PROFILE_BLOCK_COUNT) {
        return matrix;
    }
    for (unsigned s = 0; s < KEY_MATRIX_ENTRIES; ++s) {
        const SlotAction d = EntryAt(defaults, s);
        const KeyCode code = DecodeSlotCode(d);
        // Without a key at this position there is no record to look up, so the default entry
        // stays.
        if (code == 0) {
            continue;
        }
        // The record is found by the key and not by the position, so two positions with the same
        // default key follow the same record.
        const KeyAction record = image.Record(RecordAddress(slot, RowOfCode(code)));
        SetEntry(matrix, s, EncodeRecord(record, d, macros));
    }
    return matrix;
}

void DecodeKeyMatrix(ProfileImage& image, unsigned block, const KeyMatrix& matrix, const KeyMatrix& defaults) {
    if (block >= PROFILE_BLOCK_COUNT) {
        return;
    }
    // The block is reset first, because entries equal to their default are skipped below and would
    // otherwise keep the assignments of an earlier configuration.
    InitProfileBlock(image, block);
    for (unsigned s = 0; s < KEY_MATRIX_ENTRIES; ++s) {
        const SlotAction d = EntryAt(defaults, s);
        const SlotAction m = EntryAt(matrix, s);
        const unsigned row = RowOfCode(DecodeSlotCode(d));
        // An unchanged entry needs no record of its own; a program record ends up here too, as it
        // was encoded as the default. Row 0 means that the default names no key of the key table.
        if (m == d || row == 0) {
            continue;
        }
        const unsigned address = RecordAddress(block, row);
        KeyAction record = image.Record(address);
        // Disabled is the starting point, and the cases below replace it only when they recognise
        // the entry. An all-zero entry stays disabled, and so does a key that was encoded from a
        // text record.
        record.kind = KIND_DISABLED;
        switch (m.type) {
        case TYPE_MACRO:
            if (m.sub == SUB_PLAY_MACRO) {
                record.kind = KIND_MACRO;
                // Position 0 becomes id 1, so the macros have to be numbered from 1 in block order
                // for the record to find its macro.
                record.code = m.value + 1u; // the ids that unpacking the macro block gives
            } else if (m.sub == SUB_STOP_MACRO) {
                record.kind = KIND_STOP_MACRO;
            } else if (m.sub == SUB_FUNCTION) {
                record.kind = KIND_FUNCTION;
                record.code = m.value;
            }
            break;
        case TYPE_CONSUMER: {
            const int position = MediaPositionOf(static_cast<std::uint16_t>(m.sub | (m.value << 8)));
            // A usage outside MediaUsageList has no position to store, so the key stays disabled.
            if (position >= 0) {
                record.kind = KIND_MEDIA;
                record.code = static_cast<std::uint32_t>(position);
            }
            break;
        }
        case TYPE_MOUSE:
            record.kind = KIND_KEY;
            record.code = DecodeSlotCode(m);
            break;
        case TYPE_KEY:
            if (m.sub == SUB_USAGE) {
                const KeyCode code = CodeOfUsage(7, m.value);
                // A usage the key table doesn't know leaves the key disabled instead of storing
                // key code 0.
                if (code != 0) {
                    record.kind = KIND_KEY;
                    record.code = code;
                }
            } else if (m.sub == SUB_MODIFIER) {
                record.kind = KIND_KEY;
                record.code = CodeOfModifierMask(m.value);
            }
            break;
        default:
            break;
        }
        image.SetRecord(address, record);
    }
}

} // namespace quorvel

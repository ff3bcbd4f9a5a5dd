#pragma once

// The keyboard's per-slot key table (126 three-byte actions) and its conversion to and from the
// records of a profile block, anchored on the default matrix: the default action at a position
// tells which key sits there, and so which record describes it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/device_report.h"
#include "macros/macro_record.h"
#include "model/keycodes.h"
#include "model/profile_image.h"

namespace quorvel {

inline constexpr unsigned KEY_MATRIX_ENTRIES = 126;

/// One entry of a key matrix: type, sub, value.
struct SlotAction {
    std::uint8_t type = 0;
    std::uint8_t sub = 0;
    std::uint8_t value = 0;
    bool operator==(const SlotAction&) const = default;
};

using KeyMatrix = std::array<std::uint8_t, KEY_MATRIX_BYTES>;

/// Entry `position` (0..125) of a matrix.
SlotAction EntryAt(const KeyMatrix& matrix, unsigned position);
void SetEntry(KeyMatrix& matrix, unsigned position, SlotAction action);

/// The consumer usage sent for each multimedia position 0..17 of the key-setting dialog.
extern const std::array<std::uint16_t, 18> MediaUsageList;

/// The matrix used until the keyboard's factory matrix has been read.
const KeyMatrix& BuiltInDefaultKeyMatrix();

/// The code of the lowest set bit of a modifier mask (bit 0 left Ctrl .. bit 7 right Windows); 0 for
/// an empty mask.
KeyCode CodeOfModifierMask(std::uint8_t mask);

/**
 * Whether a matrix read as the keyboard's factory matrix can be one. The factory matrix tells which
 * key sits at each position, so every table sent is encoded against it: a position it shows as no
 * action (code 0) is never remapped and goes out as no action, which disables the key there in every
 * slot. A keyboard has its main keys — Esc, Tab, Backspace, Enter, Space, the digits 1..0 and the
 * letters A..Z, by their keyboard usages, which stay the same whatever is printed on the keys — each at
 * some position; a matrix in which one of them has none is a read that went wrong (a piece answered as
 * zeros), not a keyboard's. Other keys (the keypad, the G keys) are not required: a keyboard may lack
 * them. The built-in matrix, which holds only some keys, is none.
 */
bool CouldBeFactoryKeyMatrix(const KeyMatrix& matrix);

/// The key code an entry stands for: mouse buttons and wheel, modifiers, keyboard, consumer and
/// system usages, G keys 1..18 (0x200..0x211); 0 for no action, macro entries and anything else.
KeyCode DecodeSlotCode(SlotAction entry);

/**
 * The entry sent for a record at a position whose default entry is `defaultEntry`. A macro record
 * sends the position of its macro in `macros` (0 when no macro has the id). Kinds above 8 and
 * multimedia positions above 17 never come from this program; they leave the default in place.
 */
SlotAction EncodeRecord(const KeyAction& record, SlotAction defaultEntry, std::span<const MacroRecord> macros);

/// The matrix of profile block `slot` (0..3): the default matrix with every position whose key has a
/// record replaced by EncodeRecord() of that record.
KeyMatrix EncodeKeyMatrix(const ProfileImage& image, unsigned slot, const KeyMatrix& defaults,
                          std::span<const MacroRecord> macros);

/**
 * Fills profile block `block` (0..3) from a matrix read from the keyboard: InitProfileBlock(), then
 * every position that differs from `defaults` and whose default key has a row becomes a record of the
 * kind its entry shows (kind 1 when nothing better fits). A mouse entry other than the three buttons
 * and the two wheel steps becomes kind 2 with code 0.
 */
void DecodeKeyMatrix(ProfileImage& image, unsigned block, const KeyMatrix& matrix, const KeyMatrix& defaults);

} // namespace quorvel

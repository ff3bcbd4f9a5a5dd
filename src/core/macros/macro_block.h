#pragma once

// The macro block: all macros of a set packed into the keyboard's macro area, and its reverse
// reading when the keyboard's content is exported.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "macros/macro_record.h"

namespace quorvel {

inline constexpr std::uint16_t MACRO_BLOCK_MAGIC = 0x55AA;
inline constexpr std::size_t MACRO_BLOCK_HEADER_BYTES = 16;
/// What UnpackMacroBlock() gives for bytes that cannot be a macro block: not "no macros".
inline constexpr int MACRO_BLOCK_IMPOSSIBLE = -1;
/// The largest macro area a keyboard can report (255 units of 128 bytes).
inline constexpr std::uint32_t MACRO_AREA_MAX_BYTES = 255 * 128;

inline constexpr std::size_t BLOCK_MAGIC_OFFSET = 0;      // u16
inline constexpr std::size_t BLOCK_SIZE_OFFSET = 2;       // u16 `blockSize`
inline constexpr std::size_t BLOCK_COUNT_OFFSET = 4;      // u16 `macroCount`
inline constexpr std::size_t BLOCK_WITH_NAMES_OFFSET = 6; // u16 `withNames`
inline constexpr std::size_t BLOCK_OFFSETS_OFFSET = 16;   // u16 per entry
/// Each entry: a header (u16 event count, u8 play count, u8 name length), 4 bytes per event, the name.
inline constexpr std::size_t MACRO_ENTRY_HEADER_BYTES = 4;
inline constexpr std::size_t MACRO_PACKED_EVENT_BYTES = 4;

/// Event classes of a packed event (bits 12..14 of its timing word).
inline constexpr unsigned EVENT_CLASS_NONE = 0;
inline constexpr unsigned EVENT_CLASS_MOUSE = 1;
inline constexpr unsigned EVENT_CLASS_KEY = 2;
inline constexpr unsigned EVENT_CLASS_CONSUMER = 3;
inline constexpr unsigned EVENT_CLASS_SYSTEM = 4;

/// Sizes of the packed block in bytes, with and without names. 32 bits: a full set of macros is far
/// larger than 16 bits can count, and must still compare as too large for the macro area.
struct BlockSizes {
    std::uint32_t full = 0;
    std::uint32_t minimal = 0;
};

/// full = 16 + 2n + sum(4 + 4 x events + 2 x name length), minimal the same without the names.
BlockSizes MacroBlockSizes(std::span<const MacroRecord> macros);

/**
 * Packs the macros into `buffer`: magic, `blockSize`, count, `withNames`, the entry offsets and the
 * entries in order. The 8 reserved header bytes are left as the buffer holds them.
 * @return 1; 0 without writing when the block is larger than the buffer or than 16 bits can state
 */
int PackMacroBlock(std::span<const MacroRecord> macros, std::span<std::uint8_t> buffer, bool withNames);

/// The timing word and code word of one event as the keyboard plays it.
struct PackedEvent {
    std::uint16_t timingWord = 0;
    std::uint16_t codeWord = 0;
};
PackedEvent PackMacroEvent(const MacroEvent& event);
/// The event a packed pair stands for (the delay in 10 ms steps).
MacroEvent UnpackMacroEvent(PackedEvent packed);

/**
 * Reads a macro block read back from the keyboard into `records` (replaced): ids 1..n by position,
 * cycles, events, and the stored name or, without one, `namePrefix` followed by the position counted
 * from 1. Only the bytes of `block` are read: a block whose magic, count (more than 100), `blockSize`
 * (larger than the bytes there or too small for its offsets), entry offsets or entry lengths do not
 * fit, or an entry of more than 2000 events, makes the whole block impossible: no macro of it is
 * kept. A stored name longer than 249 characters keeps its first 249; a stored name ends at a 0
 * character, and one that is empty then is replaced like a missing one.
 * @return the number of macros read (0 for a block that holds none); MACRO_BLOCK_IMPOSSIBLE, with
 *         `records` empty, for a block that cannot be one the packer made
 */
int UnpackMacroBlock(std::span<const std::uint8_t> block, std::vector<MacroRecord>& records,
                     std::u16string_view namePrefix);

} // namespace quorvel

#pragma once

// The byte writes each lighting control makes in a profile's lighting record. The lighting panel
// sends the writes of one control change, the command-line tool those of all options it was given;
// both hand them to WriteLightingBytes() in one bracket.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "lighting/lighting_block.h"

namespace quorvel {

/// Bytes to write at an offset of a profile's lighting record.
struct LightingWrite {
    std::uint8_t offset = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const LightingWrite&) const = default;
};

/// Selecting an effect: the mode byte, then for the modes with a multicolour variant the multicolour
/// flag (1 or 0). A mode the program does not know sends nothing.
std::vector<LightingWrite> ModeSelectionWrites(int mode, bool multicolour);

/// Picking an effect colour (0x00BBGGRR): multicolour off, then red, green, blue.
std::vector<LightingWrite> EffectColourWrites(std::uint32_t colour);

/// One field of one byte: brightness, speed, direction, multicolour (0/1), report rate, colour choice.
LightingWrite FieldWrite(std::size_t offset, std::uint8_t value);

// The record's fields are single bytes; values come from int-valued settings already in range.
inline std::uint8_t LightingByte(int value) {
    return static_cast<std::uint8_t>(value);
}

/// Several controls changed at once; a field left empty keeps the keyboard's value.
struct LightingChange {
    std::optional<int> mode;
    std::optional<int> brightness;
    std::optional<int> speed;
    std::optional<int> direction;
    /// 0x00BBGGRR
    std::optional<std::uint32_t> colour;
    std::optional<bool> multicolour;
    std::optional<int> reportRate;
    std::optional<int> choiceColour;

    bool Empty() const {
        return !mode && !brightness && !speed && !direction && !colour && !multicolour && !reportRate && !choiceColour;
    }
};

/**
 * The writes of a change, as the controls would make them one after the other, merged so that each
 * field is written once, in the order of the record's offsets. The multicolour flag is written when a
 * mode with a multicolour variant is selected, a colour is picked or the flag is given; it becomes
 * the flag given, else off when a colour is picked, else the record's current value (`current`).
 */
std::vector<LightingWrite> WritesForChange(const LightingChange& change, const LightingSettings& current);

} // namespace quorvel

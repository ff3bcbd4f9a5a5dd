#pragma once

// The keyboard's lighting record of one profile (`LightingBlock`), the lighting modes its information
// block lists, and what the program reads out of a record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/device_report.h"

namespace quorvel {

/// One profile's record in the keyboard's lighting area, at 42 x profile.
inline constexpr std::size_t LIGHTING_BLOCK_BYTES = 42;
/// What one lighting read asks for; the first LIGHTING_BLOCK_BYTES bytes are the record.
inline constexpr std::uint8_t LIGHTING_READ_BYTES = 56;

/// Offsets of the fields the program reads and writes; every other byte is left as the keyboard has it.
inline constexpr std::size_t LIGHT_MODE_OFFSET = 0;
inline constexpr std::size_t LIGHT_BRIGHTNESS_OFFSET = 1;
inline constexpr std::size_t LIGHT_SPEED_OFFSET = 2;
inline constexpr std::size_t LIGHT_DIRECTION_OFFSET = 3;
inline constexpr std::size_t LIGHT_MULTICOLOUR_OFFSET = 4;
inline constexpr std::size_t LIGHT_COLOUR_OFFSET = 5; // red, green, blue
inline constexpr std::size_t LIGHT_REPORT_RATE_OFFSET = 15;
inline constexpr std::size_t LIGHT_CHOICE_COLOUR_OFFSET = 17;

inline constexpr std::uint8_t BRIGHTNESS_MAX = 5;
inline constexpr std::uint8_t SPEED_MAX = 4;
inline constexpr std::uint8_t REPORT_RATE_MAX = 3;
inline constexpr std::uint8_t CHOICE_COLOUR_MAX = 3;
/// `direction`: 255 is the first direction (left, up, outward); every other value the second one.
inline constexpr std::uint8_t DIRECTION_FIRST = 255;
inline constexpr std::uint8_t DIRECTION_SECOND = 0;

/// The lighting modes of the information block: bytes 12..43, in the order the keyboard lists them.
inline constexpr std::size_t SUPPORTED_MODES_OFFSET = 12;
inline constexpr std::size_t SUPPORTED_MODE_SLOTS = 32;
/// The mode that shows the per-key colours of a user mode.
inline constexpr int USER_LIGHTING_MODE = 20;

using LightingBlock = std::array<std::uint8_t, LIGHTING_BLOCK_BYTES>;
/// Entry i is a mode number the keyboard supports; 0 marks an empty entry.
using SupportedModes = std::array<std::uint8_t, SUPPORTED_MODE_SLOTS>;

/// Colours are held as 0x00BBGGRR and sent in the order red, green, blue.
constexpr std::uint32_t ColourFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(blue) << 16);
}
constexpr std::uint8_t RedOf(std::uint32_t colour) {
    return static_cast<std::uint8_t>(colour);
}
constexpr std::uint8_t GreenOf(std::uint32_t colour) {
    return static_cast<std::uint8_t>(colour >> 8);
}
constexpr std::uint8_t BlueOf(std::uint32_t colour) {
    return static_cast<std::uint8_t>(colour >> 16);
}

/// A lighting record as the program shows it.
struct LightingSettings {
    int mode = 0;
    int brightness = 0;
    int speed = 0;
    /// As stored: 255 is the first direction, anything else the second.
    int direction = 0;
    /// Any non-zero byte reads as multicolour.
    bool multicolour = false;
    /// 0x00BBGGRR
    std::uint32_t effectColour = 0;
    /// 0..3; a stored value above 3 reads as 3.
    int reportRate = 0;
    /// As stored (0 red, 1 yellow, 2 green, 3 blue for mode 17).
    int choiceColour = 0;

    bool operator==(const LightingSettings&) const = default;
};

/// Reads the fields the program uses out of a record.
LightingSettings UnpackLightingBlock(std::span<const std::uint8_t, LIGHTING_BLOCK_BYTES> block);

/// Bytes 12..43 of the information block.
SupportedModes SupportedModesOf(std::span<const std::uint8_t, DEVICE_INFO_BYTES> deviceInfo);

/// Whether the program knows what to send and show for a mode (1..18 and 20).
bool KnownLightingMode(int mode);

/// Whether selecting a mode also sends the multicolour flag (the modes with a multicolour variant).
bool ModeSendsMulticolour(int mode);

/// The record `RestoreLightingDefaults` writes at offset 0: mode 1, brightness 4, speed 2, direction 0,
/// multicolour byte 255, white, then zeros.
inline constexpr std::size_t DEFAULT_LIGHTING_BYTES = 35;
std::array<std::uint8_t, DEFAULT_LIGHTING_BYTES> DefaultLightingRecord();

/**
 * The modes of the effect list in the keyboard's order: list index k holds the k-th non-zero entry of
 * the supported modes. Rebuilt whenever the list is filled.
 */
class ModeTable {
public:
    ModeTable() = default;
    explicit ModeTable(const SupportedModes& modes);

    /// Number of listed modes.
    int Count() const { return count; }
    /// The list index of a mode; -1 when the keyboard does not list it.
    int IndexOfMode(int mode) const;
    /// The mode at a list index; 0 for an index outside the list.
    int ModeAtIndex(int index) const;

private:
    SupportedModes listed{};
    int count = 0;
};

} // namespace quorvel

#pragma once

// The program's copy of the keyboard's per-key colours (`KeyColourTable`) and which keys follow the
// base colour of their user mode (`followsBase`).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/device_report.h"
#include "lighting/led_index.h"

namespace quorvel {

/// Bytes of one profile's entries: red, green, blue per `ledIndex`.
inline constexpr std::size_t KEY_COLOUR_BYTES = 3 * LED_ENTRY_COUNT;

/**
 * 3 profiles x 126 entries x red, green, blue, indexed by `ledIndex`, mirroring the keyboard's
 * per-key colour area; beside each entry its `followsBase` flag (set: the key shows the base colour
 * of its user mode and follows it when that changes). The nine G buttons share entry 125 and so its
 * flag. Entries start black and not following; entries no key uses stay as they are. Colours are
 * 0x00BBGGRR.
 */
class KeyColourTable {
public:
    /// The colour of an entry; 0 for a profile or entry outside the table.
    std::uint32_t Colour(int profile, int ledIndex) const;
    /// Sets an entry's colour; ignored outside the table.
    void SetColour(int profile, int ledIndex, std::uint32_t colour);

    bool FollowsBase(int profile, int ledIndex) const;
    void SetFollowsBase(int profile, int ledIndex, bool follows);

    /// A profile's 126 entries as the keyboard stores them (red, green, blue each); profile 0..2.
    std::span<const std::uint8_t, KEY_COLOUR_BYTES> ProfileBytes(int profile) const;

    /// Whether a profile and entry are inside the table.
    static bool Inside(int profile, int ledIndex) {
        return profile >= 0 && profile < PROFILE_SLOT_COUNT && ledIndex >= 0 && ledIndex < LED_ENTRY_COUNT;
    }

private:
    std::array<std::array<std::uint8_t, KEY_COLOUR_BYTES>, PROFILE_SLOT_COUNT> colours{};
    std::array<std::array<bool, LED_ENTRY_COUNT>, PROFILE_SLOT_COUNT> follows{};
};

} // namespace quorvel

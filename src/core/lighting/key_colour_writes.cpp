/*
 * Sends per-key colours as a whole profile, as one key or as a list of keys. Each function checks
 * its arguments before it looks at the device pointer, so a bad argument is reported even without
 * a keyboard. The lock, begin, writes and end are then left to SendInBracket(), which calls back
 * once for each piece.
 */
#include "lighting/key_colour_writes.h"

#include <array>

#include "device/device_commands.h"
#include "lighting/key_colour_table.h"
#include "lighting/lighting_block.h"
#include "lighting/lighting_device.h"

namespace quorvel {

namespace {

bool ValidProfile(int profile) {
    return profile >= 0 && profile < PROFILE_SLOT_COUNT;
}

} // namespace

int SendKeyColours(DeviceCommands* device, const KeyColourTable& table, int profile) {
    if (!ValidProfile(profile)) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    if (device == nullptr) {
        return RESULT_NO_DEVICE;
    }
    // ProfileBytes() throws for a profile outside the table; the check above turns that case into
    // a result code.
    const auto bytes = table.ProfileBytes(profile);
    constexpr std::size_t chunkBytes = 3 * KEY_COLOUR_CHUNK_ENTRIES;
    return SendInBracket(*device, KEY_COLOUR_CHUNKS, [&](std::size_t n) {
        // Piece 2 takes bytes 108 to 161 and starts at entry 36; the seven pieces make 7 x 54 =
        // 378 bytes, the whole profile.
        return device->WriteKeyColours(bytes.subspan(n * chunkBytes, chunkBytes),
                                       static_cast<int>(n) * KEY_COLOUR_CHUNK_ENTRIES, profile);
    });
}

int SendKeyColour(DeviceCommands* device, int profile, int ledIndex, std::uint32_t colour) {
    if (!ValidProfile(profile)) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    if (ledIndex < 0 || ledIndex >= LED_ENTRY_COUNT) {
        return RESULT_OUTSIDE_RECORD;
    }
    if (device == nullptr) {
        return RESULT_NO_DEVICE;
    }
    const std::array<std::uint8_t, 3> rgb = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    return SendInBracket(*device, 1, [&](std::size_t) { return device->WriteKeyColours(rgb, ledIndex, profile); });
}

int SendKeyColourEntries(DeviceCommands* device, int profile, std::span<const std::pair<int, std::uint32_t>> entries) {
    if (!ValidProfile(profile)) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    // All entries are checked before the first write, so a bad index cannot leave the list half
    // sent.
    for (const auto& [ledIndex, colour] : entries) {
        if (ledIndex < 0 || ledIndex >= LED_ENTRY_COUNT) {
            return RESULT_OUTSIDE_RECORD;
        }
    }
    // Tested before the device: an empty list succeeds even without a keyboard, and no empty
    // bracket is opened.
    if (entries.empty()) {
        return RESULT_DONE;
    }
    if (device == nullptr) {
        return RESULT_NO_DEVICE;
    }
    return SendInBracket(*device, entries.size(), [&](std::size_t i) {
        const std::uint32_t colour = entries[i].second;
        const std::array<std::uint8_t, 3> rgb = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
        return device->WriteKeyColours(rgb, entries[i].first, profile);
    });
}

} // namespace quorvel

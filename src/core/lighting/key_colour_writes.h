#pragma once

// Writing per-key colours into the keyboard's per-key colour area, where profile p's entry i lives
// at 512 x p + 3 x i.

#include <cstdint>
#include <span>
#include <utility>

namespace quorvel {

class DeviceCommands;
class KeyColourTable;

/// A whole profile goes out in seven pieces of 18 entries (54 bytes).
inline constexpr int KEY_COLOUR_CHUNK_ENTRIES = 18;
inline constexpr int KEY_COLOUR_CHUNKS = 7;

/**
 * `SendKeyColours`: CMD_BEGIN, seven CMD_WRITE_KEY_COLOURS of 54 bytes (entries 18n .. 18n + 17 of
 * `profile` at key index 18n, so at 512 x profile + 54 x n), CMD_END (SendInBracket(): the first
 * failure ends the writes, and the bracket is still closed).
 * @return 1 when every command succeeded, else the first failing command result; -201 for a profile
 *         outside 0..2 and 0 without a keyboard (nothing sent for either)
 */
int SendKeyColours(DeviceCommands* device, const KeyColourTable& table, int profile);

/**
 * One painted key: CMD_BEGIN, one CMD_WRITE_KEY_COLOURS of 3 bytes (red, green, blue of the
 * 0x00BBGGRR colour) at `ledIndex`, CMD_END.
 * @return as SendKeyColours(); -202 for an entry outside 0..125 (nothing sent)
 */
int SendKeyColour(DeviceCommands* device, int profile, int ledIndex, std::uint32_t colour);

/**
 * Several painted keys at once: CMD_BEGIN, one CMD_WRITE_KEY_COLOURS of 3 bytes per (`ledIndex`,
 * colour) entry, in the order given, CMD_END. No entries: nothing is sent (1).
 * @return as SendKeyColour()
 */
int SendKeyColourEntries(DeviceCommands* device, int profile, std::span<const std::pair<int, std::uint32_t>> entries);

} // namespace quorvel

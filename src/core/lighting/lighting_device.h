#pragma once

// Reading the lighting records from the keyboard and writing bytes into them.

#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "lighting/lighting_block.h"
#include "lighting/lighting_writes.h"

namespace quorvel {

class DeviceCommands;

/// An item outside the 42-byte record (or of no bytes), or a key entry outside 0..125: nothing is sent.
inline constexpr int RESULT_OUTSIDE_RECORD = -202;

/// LoadLightingFromDevice(): the information block was read, but CMD_BEGIN, CMD_END or the read of a
/// record failed (see LightingRecords).
inline constexpr int LIGHTING_LOAD_INCOMPLETE = -2;
/// LoadLightingFromDevice(): another program kept the keyboard; nothing was read or changed.
inline constexpr int LIGHTING_LOAD_BUSY = -3;

/**
 * One write bracket: CMD_BEGIN, then `write(i)` for i = 0 .. count - 1 while each succeeds, then
 * CMD_END. A failure ends the writes (what follows would land in a half-done change, or wait for a
 * keyboard that has gone), but CMD_END is still tried so that the keyboard is not left inside a write
 * sequence; a failed CMD_BEGIN sends no write at all. The keyboard's lock is held throughout.
 * @return 1 when every command succeeded, else the result of the first that failed; RESULT_DEVICE_BUSY
 *         (nothing sent) when another program kept the keyboard
 */
int SendInBracket(DeviceCommands& device, std::size_t count, const std::function<int(std::size_t)>& write);

/// What the program last read of the keyboard's lighting.
struct LightingRecords {
    /// Bytes 12..43 of the information block; all 0 after a failed read.
    SupportedModes supportedModes{};
    /// The records of profiles 0..2 as last read; a record whose read failed keeps what it held.
    std::array<LightingBlock, PROFILE_SLOT_COUNT> blocks{};
    /// The result of each record's read in the last load (1 read); CMD_BEGIN's when it failed.
    std::array<int, PROFILE_SLOT_COUNT> readResults{};
    /// The results of CMD_BEGIN and CMD_END in the last load.
    int beginResult = RESULT_DONE;
    int endResult = RESULT_DONE;

    /// The first failure of CMD_BEGIN and CMD_END; 1 when both succeeded.
    int BracketResult() const { return beginResult != RESULT_DONE ? beginResult : endResult; }
};

/**
 * Reads the information block and, between CMD_BEGIN and CMD_END, the records of profiles 0, 1 and 2
 * (56 bytes each at 42 x profile, the first 42 kept). The supported modes are emptied first. A failed
 * CMD_BEGIN reads no record (CMD_END is still tried); a record whose read failed keeps what it held.
 * `device` may be null (no keyboard).
 * @return 0 when every command succeeded; -1 when the information block could not be read (nothing
 *         else is read or changed); LIGHTING_LOAD_BUSY when another program kept the keyboard (as -1,
 *         nothing is read); LIGHTING_LOAD_INCOMPLETE when a record or the bracket failed
 */
int LoadLightingFromDevice(DeviceCommands* device, LightingRecords& records);

/**
 * The one path of lighting changes to the keyboard: CMD_BEGIN, one CMD_WRITE_LIGHTING per item at
 * 42 x profile + offset, CMD_END (SendInBracket(): the first failure ends the writes). No items:
 * nothing is sent.
 * @return 1 when every command succeeded, else the first failing result; -201 for a profile outside
 *         0..2 and RESULT_OUTSIDE_RECORD for an item reaching past the record (nothing sent for either)
 */
int WriteLightingBytes(DeviceCommands* device, int profile, std::span<const LightingWrite> items);

/// Writes the default record (DefaultLightingRecord()) at offset 0 of a profile in one bracket: the
/// keyboard's part of `RestoreLightingDefaults`. Results as WriteLightingBytes().
int WriteDefaultLighting(DeviceCommands* device, int profile);

} // namespace quorvel

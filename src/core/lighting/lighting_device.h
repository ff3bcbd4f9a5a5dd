#pragma once

// Reading the lighting records from the keyboard and writing bytes into them.

#include <array>
#include <span>

#include "lighting/lighting_block.h"
#include "lighting/lighting_writes.h"

namespace quorvel {

class DeviceCommands;

/// An item outside the 42-byte record (or of no bytes), or a key entry outside 0..125: nothing is sent.
inline constexpr int RESULT_OUTSIDE_RECORD = -202;

/// Keeps the first failure of a write bracket in `first` (which starts as a command's result): the
/// commands after a failure are still sent, but the first failure is the one worth reporting.
inline void KeepFirstFailure(int& first, int result) {
    if (first == RESULT_DONE && result != RESULT_DONE) {
        first = result;
    }
}

/// What the program last read of the keyboard's lighting.
struct LightingRecords {
    /// Bytes 12..43 of the information block; all 0 after a failed read.
    SupportedModes supportedModes{};
    /// The records of profiles 0..2 as last read; a record whose read failed keeps what it held.
    std::array<LightingBlock, PROFILE_SLOT_COUNT> blocks{};
    /// The result of each record's read in the last load (1 read).
    std::array<int, PROFILE_SLOT_COUNT> readResults{};
};

/**
 * Reads the information block and, between CMD_BEGIN and CMD_END, the records of profiles 0, 1 and 2
 * (56 bytes each at 42 x profile, the first 42 kept). The supported modes are emptied first.
 * `device` may be null (no keyboard).
 * @return 0, or -1 when the information block could not be read (nothing else is read or changed)
 */
int LoadLightingFromDevice(DeviceCommands* device, LightingRecords& records);

/**
 * The one path of lighting changes to the keyboard: CMD_BEGIN, one CMD_WRITE_LIGHTING per item at
 * 42 x profile + offset, CMD_END. Every command is sent whatever the one before answered. No items:
 * nothing is sent.
 * @return 1 when every command succeeded, else the first failing result; -201 for a profile outside
 *         0..2 and RESULT_OUTSIDE_RECORD for an item reaching past the record (nothing sent for either)
 */
int WriteLightingBytes(DeviceCommands* device, int profile, std::span<const LightingWrite> items);

/// Writes the default record (DefaultLightingRecord()) at offset 0 of a profile in one bracket: the
/// keyboard's part of `RestoreLightingDefaults`. Results as WriteLightingBytes().
int WriteDefaultLighting(DeviceCommands* device, int profile);

} // namespace quorvel

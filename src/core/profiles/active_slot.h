#pragma once

// The keyboard's active profile slot and what the program reads from the keyboard when it arrives.

namespace quorvel {

struct CoreContext;

inline constexpr int PROFILE_SLOT_UNKNOWN = -1;
/// Byte of the information block holding the active slot, and the one holding the macro area size.
inline constexpr unsigned INFO_ACTIVE_SLOT_BYTE = 10;
inline constexpr unsigned INFO_MACRO_UNITS_BYTE = 11;
inline constexpr unsigned MACRO_UNIT_BYTES = 128;

/// The active slot: the cached one when known, else byte 10 of the information block read from the
/// keyboard (then cached); -1 when the keyboard cannot be read.
int GetActiveSlot(CoreContext& context);

/// Makes `slot` the keyboard's active slot: reads the information block (nothing changes when that
/// fails), sets byte 10 and writes the block back. A written slot is cached; a failed write leaves the
/// slot unknown. A negative slot is ignored.
void SetActiveSlot(CoreContext& context, int slot);

/// What the reads at a keyboard's arrival gave: 1 read, else the command's result.
struct ArrivalReads {
    int defaultMatrix = 0;
    int deviceInfo = 0;
};

/**
 * The reads made when a keyboard arrives: the factory key matrix replaces the default matrix whole
 * (when the read fails the user is told "MAIN_DEFAULT_MATRIX_PROMPT" and the previous matrix stays),
 * and the information block gives the macro area size (kept as it was when the read fails).
 */
ArrivalReads ReadKeyboardOnArrival(CoreContext& context);

/// The keyboard has gone: its active slot is no longer known.
void ForgetKeyboard(CoreContext& context);

} // namespace quorvel

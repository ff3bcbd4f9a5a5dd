#pragma once

// The keyboard's active profile slot and what the program reads from the keyboard when it arrives.

#include "model/transfer_result.h"

namespace quorvel {

struct CoreContext;

inline constexpr int PROFILE_SLOT_UNKNOWN = -1;
/// Byte of the information block holding the active slot, and the one holding the macro area size.
inline constexpr unsigned INFO_ACTIVE_SLOT_BYTE = 10;
inline constexpr unsigned INFO_MACRO_UNITS_BYTE = 11;
inline constexpr unsigned MACRO_UNIT_BYTES = 128;

/// The active slot as ReadActiveSlot() gives it: the slot, or -1 with the failed read's result.
struct SlotRead {
    int slot = PROFILE_SLOT_UNKNOWN;
    int command = RESULT_DONE;
};

/// The active slot: the cached one when known, else byte 10 of the information block read from the
/// keyboard (then cached); -1 when the keyboard cannot be read. The information block is taken, here
/// and wherever it is read, only when it lists a lighting mode (every keyboard lists one; a block that
/// lists none is an answer without data), and read again until then.
int GetActiveSlot(CoreContext& context);
/// As GetActiveSlot(), with the result of the read that failed.
SlotRead ReadActiveSlot(CoreContext& context);

/// Makes `slot` the keyboard's active slot: reads the information block (nothing changes when that
/// fails), sets byte 10 and writes the block back. A written slot is cached; a failed write leaves the
/// slot unknown. A negative slot is ignored (and succeeds).
/// @return RESULT_DONE, or the result of the read or the write that failed
int SetActiveSlot(CoreContext& context, int slot);

/// What the reads at a keyboard's arrival gave: 1 read, else the command's result.
struct ArrivalReads {
    int defaultMatrix = 0;
    int deviceInfo = 0;
};

/**
 * The reads made when a keyboard arrives: the factory key matrix (ReadFactoryKeyTable(), telling the
 * user "MAIN_DEFAULT_MATRIX_PROMPT" when it fails) and the macro area size (ReadMacroAreaSize()).
 */
ArrivalReads ReadKeyboardOnArrival(CoreContext& context);

/// Reads the factory key matrix, which replaces the default matrix whole. It is taken only when two
/// reads agree and it could be a keyboard's (CouldBeFactoryKeyMatrix()); ReadSettled() reads it again
/// until then. When the read fails the previous matrix stays, is no longer taken for the keyboard's
/// (see EnsureFactoryKeyTable()) and, when `tell`, the user sees "MAIN_DEFAULT_MATRIX_PROMPT". Returns
/// the read's result (RESULT_READ_IMPOSSIBLE or RESULT_READ_UNSETTLED for content not taken).
int ReadFactoryKeyTable(CoreContext& context, bool tell);

/// Reads the information block and keeps its byte 11 x 128 as the macro area size (kept as it was
/// when the read fails). Returns the read's result.
int ReadMacroAreaSize(CoreContext& context);

/**
 * Makes sure the default matrix is the keyboard's before anything is encoded against it or decoded
 * with it: when the latest read failed (or none was made), reads it again. When that fails too the
 * user sees "MAIN_DEFAULT_MATRIX_PROMPT" (when `tell`) and the caller must send nothing.
 * @return success, or TransferStep::FactoryKeyTable with the read's result
 */
TransferResult EnsureFactoryKeyTable(CoreContext& context, bool tell = true);

/// The keyboard has gone: its active slot and what it holds are no longer known.
void ForgetKeyboard(CoreContext& context);

/// What the keyboard is known to hold is forgotten when another program may have changed it since
/// this one last held it. Called holding the keyboard's lock, before what is known is used or added to.
void ForgetIfChangedElsewhere(CoreContext& context);

} // namespace quorvel

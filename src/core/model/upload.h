#pragma once

// Packing the configuration into the keyboard's tables and sending it.

#include "model/transfer_result.h"

namespace quorvel {

struct CoreContext;

/**
 * Rebuilds the AppliedSet from the WorkingSet and uploads it. The working image is copied with a
 * header carrying the macro count and text length, the macros are copied, and the texts of kind 3 and
 * 6 records are laid out back to back (their offsets written into the working records' codes).
 * Takes `workingLock` (which the caller normally holds already) and `appliedLock` for its whole run,
 * including the transactions.
 * @param allSlots true: send profiles 0, 1, 2 (restore of a backup); false: the active slot (Apply)
 * @return the result of UploadConfiguration(); TransferStep::NoConfiguration when no working image
 *         is loaded
 */
TransferResult BuildAppliedSet(CoreContext& context, bool allSlots);

/**
 * Sends the AppliedSet: checks the macro block against the macro area ("EXTRA_MACRO_TOO_LONG" and
 * nothing sent when even the block without names does not fit), makes sure the factory key table is
 * the keyboard's (EnsureFactoryKeyTable(): nothing sent when it cannot be read), packs the block
 * (without names when only that fits, then "EXTRA_PROFILE_SPACE_TIGHT" after the upload), and sends
 * CMD_BEGIN, CMD_WRITE_MACROS, CMD_WRITE_KEYMAP for each slot in ascending order and CMD_END. When only
 * the active slot is to be sent and it is not known (or not a slot of the keyboard), nothing is sent.
 *
 * Every command counts: the first one that fails ends the sequence, and CMD_END is still tried so
 * that the keyboard is not left inside a write sequence (what was sent before stays sent).
 * The caller holds `appliedLock`.
 * @return success only when every command succeeded; otherwise the step that failed
 */
TransferResult UploadConfiguration(CoreContext& context, bool allSlots);

} // namespace quorvel

#pragma once

// Packing the configuration into the keyboard's tables and sending it.

#include <vector>

#include "model/transfer_result.h"

namespace quorvel {

struct CoreContext;

/// What an upload sends besides the macros, and whether it reads back what it wrote.
struct UploadRequest {
    /// The slots (0..2) whose key tables are sent, in ascending order; empty: the keyboard's active slot.
    std::vector<int> keyTableSlots;
    /// After the write sequence, read back the macro block and the key tables written and compare them
    /// with what was sent (VerifyUpload()); a keyboard that does not hold them fails the upload.
    bool verify = true;
    /// Send (and read back) only the pieces of the macro block and the key tables that differ from
    /// what the keyboard is known to hold (CoreContext::known); nothing at all when it holds them all,
    /// as after an Apply that changed only what the keyboard does not store.
    bool onlyChanges = false;

    /// The active slot (Apply) or all three (restore of a backup), verified.
    static UploadRequest Slots(bool allSlots) { return {allSlots ? std::vector<int>{0, 1, 2} : std::vector<int>{}}; }
    /// The window's Apply: the active slot, verified, only what changed.
    static UploadRequest Apply() { return {{}, true, true}; }
};

/**
 * Rebuilds the AppliedSet from the WorkingSet and uploads it. The working image is copied with a
 * header carrying the macro count and text length, the macros are copied, and the texts of kind 3 and
 * 6 records are laid out back to back (their offsets written into the working records' codes).
 * Takes `workingLock` (which the caller normally holds already) and `appliedLock` for its whole run,
 * including the transactions.
 * While the WorkingSet is only a blank stand-in for a keyboard configuration that could not be read
 * (`workingIsPlaceholder`), nothing is built or sent and the user sees "MAIN_APPLY_NOT_READ".
 * @return the result of UploadConfiguration(); TransferStep::NoConfiguration when no working image
 *         is loaded; TransferStep::NotRead for a stand-in
 */
TransferResult BuildAppliedSet(CoreContext& context, const UploadRequest& request);

/// BuildAppliedSet() of profiles 0, 1, 2 (`allSlots`, the restore of a backup) or of the active slot
/// (Apply), verified.
TransferResult BuildAppliedSet(CoreContext& context, bool allSlots);

/**
 * Sends the AppliedSet: checks the macro block against the macro area ("EXTRA_MACRO_TOO_LONG" and
 * nothing sent when even the block without names does not fit), makes sure the factory key table is
 * the keyboard's (EnsureFactoryKeyTable(): nothing sent when it cannot be read), packs the block
 * (without names when only that fits, then "EXTRA_PROFILE_SPACE_TIGHT" after a successful upload),
 * and sends CMD_BEGIN, CMD_WRITE_MACROS, CMD_WRITE_KEYMAP for each slot of the request in ascending
 * order and CMD_END (with `onlyChanges`, only the pieces that differ from what the keyboard is known to
 * hold, and nothing at all when it holds everything). When only the active slot is to be sent and it
 * is not known (or not a slot of the keyboard), or a slot of the request is none of the keyboard's,
 * nothing is sent.
 *
 * What is sent is no longer known to be on the keyboard until it has been read back alike; then it
 * is (CoreContext::known).
 *
 * Every command counts: the first one that fails ends the sequence, and CMD_END is still tried so
 * that the keyboard is not left inside a write sequence (what was sent before stays sent). When the
 * request asks for it, what was written is read back once the sequence is closed (VerifyUpload()).
 * The caller holds `appliedLock`.
 * @return success only when every command succeeded and the read-back matched; otherwise the step
 *         that failed
 */
TransferResult UploadConfiguration(CoreContext& context, const UploadRequest& request);

} // namespace quorvel

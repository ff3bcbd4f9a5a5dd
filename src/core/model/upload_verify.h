#pragma once

// Reading back what an upload wrote, so that a keyboard that answered "done" without keeping a
// write is caught.

#include <cstdint>
#include <span>

#include "model/key_matrix.h"
#include "model/transfer_result.h"
#include "model/upload_plan.h"

namespace quorvel {

struct CoreContext;

/**
 * Reads back the parts of the macro area and of the key tables that `plan` wrote and compares them
 * with what was written. Only what was written is read: the check costs one round trip per piece
 * written. A read-back that differs is
 * read once more before it counts, so that a keyboard that answered one read without its data is not
 * taken for one that lost the write.
 * @param defaults the factory key table the matrices were encoded against; names the key of an
 *                 entry that differs
 * @return success; a failed read (TransferStep::VerifyMacros / VerifyKeyTable with its result and
 *         slot); or the first difference (TransferResult::Differs(): the macro area's byte, or the
 *         slot, entry and key)
 */
TransferResult VerifyUpload(CoreContext& context, const UploadPlan& plan, const KeyMatrix& defaults);

} // namespace quorvel

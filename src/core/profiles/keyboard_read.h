#pragma once

// Reading the keyboard's whole configuration (key tables of the three slots and the macros) into a
// WorkingSet, for the export to a file and for the load of the keyboard's configuration.

#include "model/configuration_sets.h"
#include "model/known_keyboard.h"
#include "model/transfer_result.h"

namespace quorvel {

struct CoreContext;

/**
 * Reads the key matrices of slots 0..2 and the macro block from the keyboard into `into` (replaced
 * only on success): the image with the header and device block of a profile file, the records of
 * blocks 0..2 decoded against the keyboard's factory key table, block 3 empty, the macros unpacked,
 * no texts. Needs a known active slot (at most 3) and the factory key table (EnsureFactoryKeyTable(),
 * which tells the user when it cannot be read). A macro area that does not start with a macro block,
 * or whose block cannot be what it claims (a `blockSize` below the header or beyond the macro area),
 * holds no macros. What was read is what the keyboard is known to hold from now on
 * (CoreContext::known) and, when `tables` is given, is also put there as it was read.
 * @return success, or the step that failed
 */
TransferResult ReadKeyboardConfiguration(CoreContext& context, WorkingSet& into, KeyboardTables* tables = nullptr);

} // namespace quorvel

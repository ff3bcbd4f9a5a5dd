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
 * no texts. Needs an active slot of the keyboard (0..2) and the factory key table
 * (EnsureFactoryKeyTable(), which tells the user when it cannot be read).
 *
 * What is read may be kept, shown and sent back, so every part is read twice alike (ReadSettled()):
 * a keyboard that answers a piece as zeros once is read again, never believed. A macro area whose
 * header is erased (all 0xFF, a new keyboard's memory) holds no macros; a header or a block that
 * does not unpack (UnpackMacroBlock()), or whose `blockSize` does not fit the macro area, is read
 * again and, if it stays so, fails the read (RESULT_READ_IMPOSSIBLE): it is not "no macros".
 * What was read is what the keyboard is known to hold from now on (CoreContext::known) and, when
 * `tables` is given, is also put there as it was read.
 * @return success, or the step that failed with the read's result
 */
TransferResult ReadKeyboardConfiguration(CoreContext& context, WorkingSet& into, KeyboardTables* tables = nullptr);

} // namespace quorvel

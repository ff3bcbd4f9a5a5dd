#pragma once

// The question asked before a macro is deleted while keys of the current profile play it.

namespace quorvel {

struct CoreContext;
class MacroRecord;

/**
 * Whether the deletion of `macro` may go on. A macro made in the open dialog and not yet applied is
 * deleted without asking. Otherwise the records of the active slot's block (index 0..511, record 256
 * excepted) are searched for a macro record playing its id; when one does, the user is asked
 * "MACRO_DELETE_CONFIRM_OF_KEYS" (No is the default). No records are changed here.
 * @return 1 to delete (also with no working image or no known slot), 0 to keep the macro
 */
int MacroInUse(CoreContext& context, const MacroRecord& macro);

} // namespace quorvel

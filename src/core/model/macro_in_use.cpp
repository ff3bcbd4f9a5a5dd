#include "model/macro_in_use.h"

#include <mutex>

#include "model/context.h"
#include "platform/prompts.h"
#include "profiles/active_slot.h"

namespace quorvel {

int MacroInUse(CoreContext& context, const MacroRecord& macro) {
    if (macro.NewSinceApply() == 1) {
        return 1;
    }
    bool used = false;
    {
        std::lock_guard working(context.workingLock);
        const int slot = GetActiveSlot(context);
        if (!context.working.image || slot < 0 || slot >= static_cast<int>(PROFILE_BLOCK_COUNT)) {
            return 1;
        }
        for (unsigned index = 0; index < PROFILE_BLOCK_RECORDS && !used; ++index) {
            // G1 of bank A is passed over: deleting a macro only that key plays asks nothing.
            if (index == G_KEY_FIRST_RECORD) {
                continue;
            }
            const KeyAction record = context.working.image->Record(RecordAddress(static_cast<unsigned>(slot), index));
            used = record.kind == KIND_MACRO && (record.code & 0xFFFF) == macro.MacroId();
        }
    }
    if (!used) {
        return 1;
    }
    return context.prompts.AskYesNo(context.Text("MACRO_DELETE_CONFIRM_OF_KEYS")) ? 1 : 0;
}

} // namespace quorvel

/*
 * Translates between macro ids and list positions in the WorkingSet. Each function holds
 * workingLock through its whole search or its bounds check and read, so both steps see the same
 * list.
 */
#include "macros/macro_lookup.h"

#include <mutex>

#include "model/context.h"

namespace quorvel {

int FindMacroIndex(CoreContext& context, std::uint16_t id) {
    std::lock_guard working(context.workingLock);
    return FindMacroIndexIn(context.working.macros, id);
}

std::uint16_t MacroIdAt(CoreContext& context, int position) {
    std::lock_guard working(context.workingLock);
    if (position < 0 || static_cast<std::size_t>(position) >= context.working.macros.size()) {
        return 0;
    }
    return context.working.macros[static_cast<std::size_t>(position)].MacroId();
}

} // namespace quorvel

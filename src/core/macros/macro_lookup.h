#pragma once

// Lookups in the WorkingSet's macros, under `workingLock`.

#include <cstdint>

namespace quorvel {

struct CoreContext;

/// The position of the macro with `id` in the WorkingSet; 0 when no macro has the id (0 is also the
/// position of the first macro).
int FindMacroIndex(CoreContext& context, std::uint16_t id);

/// The id of the macro at `position`; 0 for a negative or too large position.
std::uint16_t MacroIdAt(CoreContext& context, int position);

} // namespace quorvel

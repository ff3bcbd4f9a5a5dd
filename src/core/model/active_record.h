#pragma once

// One key record of the keyboard's active slot, read or marked under `workingLock`: what the
// key-setting dialog opens with, and the colour mark a key click flips in colour-mark mode.

#include <cstdint>
#include <optional>

#include "model/profile_image.h"

namespace quorvel {

struct CoreContext;

/// Record `index` (0..511) of the active slot's block; none when no configuration is loaded, the
/// active slot is not known or the index names no record.
std::optional<KeyAction> ActiveSlotRecord(CoreContext& context, unsigned index);

/// Flips the colour mark (0 ↔ 1; any other value becomes 0) of record `index` of the active slot's
/// block. Returns the new mark, or none when nothing was changed (see ActiveSlotRecord()).
std::optional<std::uint32_t> ToggleColourMark(CoreContext& context, unsigned index);

} // namespace quorvel

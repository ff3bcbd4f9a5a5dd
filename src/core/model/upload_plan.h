#pragma once

// Which parts of the keyboard's areas an upload writes and reads back: all of them, or only the
// pieces that differ from what the keyboard is known to hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/key_matrix.h"

namespace quorvel {

/// A run of whole pieces of an area, cut where a write of the whole area cuts them (every 56 bytes
/// from the area's start); the last piece of the area may be shorter.
struct AreaPart {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const AreaPart&) const = default;
};

/// The whole of `size` bytes as one part (none for 0 bytes).
std::vector<AreaPart> WholeArea(std::size_t size);

/// The parts of `bytes` whose pieces differ from `known`, the area's content as far as it is known
/// (a piece reaching past it differs); neighbouring pieces are joined. Nothing known: the whole area.
std::vector<AreaPart> ChangedParts(std::span<const std::uint8_t> bytes,
                                   std::optional<std::span<const std::uint8_t>> known);

/// The bytes an upload writes: the packed macro block and the key tables of its slots, each with the
/// parts of it that are written (and read back).
struct UploadPlan {
    std::vector<std::uint8_t> block;
    std::vector<AreaPart> blockParts;
    std::vector<int> slots;
    std::vector<KeyMatrix> matrices;
    std::vector<std::vector<AreaPart>> matrixParts;

    /// Whether nothing is to be written.
    bool Empty() const;
};

} // namespace quorvel

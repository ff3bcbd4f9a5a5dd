/*
 * Works out which byte ranges of an area have to be written, by comparing new content with known
 * content piece by piece and joining neighbouring pieces that differ.
 */
#include "model/upload_plan.h"

#include <algorithm>

#include "device/device_report.h"

namespace quorvel {

std::vector<AreaPart> WholeArea(std::size_t size) {
    if (size == 0) {
        return {};
    }
    return {{0, size}};
}

std::vector<AreaPart> ChangedParts(std::span<const std::uint8_t> bytes,
                                   std::optional<std::span<const std::uint8_t>> known) {
    if (!known) {
        return WholeArea(bytes.size());
    }
    std::vector<AreaPart> parts;
    // Take 130 bytes with changes at bytes 60 and 120: the pieces start at 0, 56 and 112, the last
    // being 18 bytes long. The first is held, the other two are joined into one part at offset 56
    // with length 74.
    for (std::size_t offset = 0; offset < bytes.size(); offset += PIECE_BYTES) {
        const std::size_t length = std::min(PIECE_BYTES, bytes.size() - offset);
        // The length test must come first, as it keeps subspan() inside `known`.
        const bool held = offset + length <= known->size() &&
                          std::ranges::equal(bytes.subspan(offset, length), known->subspan(offset, length));
        if (held) {
            continue;
        }
        if (!parts.empty() && parts.back().offset + parts.back().length == offset) {
            parts.back().length += length;
        } else {
            parts.push_back({offset, length});
        }
    }
    return parts;
}

bool UploadPlan::Empty() const {
    return blockParts.empty() && std::ranges::all_of(matrixParts, [](const auto& parts) { return parts.empty(); });
}

} // namespace quorvel

#include "model/configuration_sets.h"

#include <limits>
#include <unordered_map>

namespace quorvel {

void FreeKeyTexts(WorkingSet& set) {
    set.texts.ClearAll();
}

void FreeWorkingImage(WorkingSet& set) {
    set.image.reset();
}

void FreeAppliedImage(AppliedSet& set) {
    set.image.reset();
}

void FreeAppliedTexts(AppliedSet& set) {
    set.textArea.clear();
    set.textArea.shrink_to_fit();
}

void FreeMacros(WorkingSet& set) {
    set.macros.clear();
    set.macros.shrink_to_fit();
}

void FreeMacros(AppliedSet& set) {
    set.macros.clear();
    set.macros.shrink_to_fit();
}

std::vector<std::uint8_t> LayOutKeyTexts(WorkingSet& set) {
    std::vector<std::uint8_t> area;
    if (!set.image) {
        return area;
    }
    // Where each storage was placed.
    std::unordered_map<const std::u16string*, std::uint64_t> placed;
    for (unsigned i = 0; i < KeyTextTable::SLOTS; ++i) {
        const auto piece = set.texts.PieceOf(i);
        if (!piece || !KindHasText(set.image->Record(i).kind)) {
            continue;
        }
        auto found = placed.find(piece->storage);
        if (found == placed.end()) {
            const std::u16string& text = *piece->storage;
            if (area.size() + 2 * std::uint64_t{text.size()} > std::numeric_limits<std::uint32_t>::max()) {
                continue;
            }
            found = placed.emplace(piece->storage, area.size()).first;
            for (const char16_t c : text) {
                area.push_back(static_cast<std::uint8_t>(c));
                area.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            area.insert(area.end(), 2, 0); // the terminator
        }
        set.image->SetRecordCode(i, static_cast<std::uint32_t>(found->second + 2 * std::uint64_t{piece->start}));
    }
    return area;
}

} // namespace quorvel

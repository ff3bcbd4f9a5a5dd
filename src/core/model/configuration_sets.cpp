/*
 * Releases the parts of the two configuration sets and lays the key texts out as one byte area.
 * PlaceKeyTexts() decides the offsets and writes them into the records' codes; LayOutKeyTexts()
 * then appends the storages in that same order, so the bytes land where the codes point.
 */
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
    // clear() alone would keep the capacity; shrink_to_fit() asks for the memory back as well.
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

TextPlacement PlaceKeyTexts(WorkingSet& set) {
    TextPlacement placement;
    if (!set.image) {
        return placement;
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
            // Two bytes for each code unit and for the terminator: a storage of 5 units takes 12
            // bytes.
            const std::uint64_t bytes = 2 * (std::uint64_t{piece->storage->size()} + 1);
            // The sum less 2 is the terminator's offset, the highest one a piece can start at, so
            // a storage that passes has a 32-bit offset for each of its pieces.
            if (placement.bytes + bytes - 2 > std::numeric_limits<std::uint32_t>::max()) {
                continue;
            }
            found = placed.emplace(piece->storage, placement.bytes).first;
            placement.texts.push_back({piece->storage, placement.bytes});
            placement.bytes += bytes;
        }
        // A piece starting at unit 3 of a storage placed at byte 12 gets code 12 + 2 * 3 = 18.
        set.image->SetRecordCode(i, static_cast<std::uint32_t>(found->second + 2 * std::uint64_t{piece->start}));
    }
    return placement;
}

void AppendKeyText(std::u16string_view text, std::vector<std::uint8_t>& area) {
    for (const char16_t c : text) {
        area.push_back(static_cast<std::uint8_t>(c));
        area.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    area.insert(area.end(), 2, 0); // the terminator
}

std::vector<std::uint8_t> LayOutKeyTexts(WorkingSet& set) {
    const TextPlacement placement = PlaceKeyTexts(set);
    std::vector<std::uint8_t> area;
    area.reserve(static_cast<std::size_t>(placement.bytes));
    for (const PlacedText& text : placement.texts) {
        AppendKeyText(*text.storage, area);
    }
    return area;
}

} // namespace quorvel

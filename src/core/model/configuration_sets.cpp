#include "model/configuration_sets.h"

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
    const std::uint32_t total = set.TextTotal();
    std::vector<std::uint8_t> area(total);
    if (!set.image) {
        return area;
    }
    std::uint32_t offset = 0;
    for (unsigned i = 0; i < KeyTextTable::SLOTS; ++i) {
        const std::uint32_t length = set.texts.Length(i);
        if (length == 0 || offset + length > total || !KindHasText(set.image->Record(i).kind)) {
            continue;
        }
        const std::uint32_t at = offset & ~1u;
        const std::u16string& text = *set.texts.Text(i);
        for (std::size_t c = 0; c < text.size(); ++c) {
            area[at + 2 * c] = static_cast<std::uint8_t>(text[c]);
            area[at + 2 * c + 1] = static_cast<std::uint8_t>(text[c] >> 8);
        }
        // The terminator's two bytes are already 0.
        set.image->SetRecordCode(i, at);
        offset += length;
    }
    return area;
}

} // namespace quorvel

#pragma once

// The texts of the records that carry one (a program path, a text block): one slot per record of the
// profile image, slot i belonging to global record i.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/profile_image.h"

namespace quorvel {

class KeyTextTable {
public:
    static constexpr unsigned SLOTS = RECORD_COUNT;

    /// The text of a slot; null for an empty slot or a slot number past the table.
    const std::u16string* Text(unsigned slot) const;
    /// The slot's length in bytes including the terminator as stored in a file; 0 for an empty slot.
    std::uint32_t Length(unsigned slot) const;
    /// Fills a slot (up to an embedded 0 character), replacing what it held.
    void Set(unsigned slot, std::u16string_view text);
    /// Empties one slot.
    void Clear(unsigned slot);
    /// Empties every slot (`FreeKeyTexts`).
    void ClearAll();
    /// The sum of the lengths of all slots (`textTotal`).
    std::uint32_t Total() const { return total; }

private:
    std::array<std::optional<std::u16string>, SLOTS> slots;
    std::uint32_t total = 0;
};

} // namespace quorvel

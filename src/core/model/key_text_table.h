#pragma once

// The texts of the records that carry one (a program path, a text block): one slot per record of the
// profile image, slot i belonging to global record i.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/profile_image.h"

namespace quorvel {

class KeyTextTable {
public:
    static constexpr unsigned SLOTS = RECORD_COUNT;

    KeyTextTable() = default;
    KeyTextTable(const KeyTextTable&) = default;
    KeyTextTable& operator=(const KeyTextTable&) = default;
    /// A table moved from is left empty, with a total of 0.
    KeyTextTable(KeyTextTable&& other) noexcept;
    KeyTextTable& operator=(KeyTextTable&& other) noexcept;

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
    // On the heap: a set is moved and kept on stacks, and 2048 slots are large.
    std::vector<std::optional<std::u16string>> entries = std::vector<std::optional<std::u16string>>(SLOTS);
    std::uint32_t total = 0;
};

} // namespace quorvel

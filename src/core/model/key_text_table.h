#pragma once

// The texts of the records that carry one (a program path, a text block): one slot per record of the
// profile image, slot i belonging to global record i.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/profile_image.h"

namespace quorvel {

/// The most room a record's text takes in a profile file, its terminating 0 character included.
/// No program path or typed text comes near it; a file holding a longer text is damaged, and no
/// reader has to look further than this from a record's offset to find where its text ends.
inline constexpr std::size_t KEY_TEXT_MAX_BYTES = 32 * 1024;
/// The characters (UTF-16 units) of the longest text, without its terminator: 16383.
inline constexpr std::size_t KEY_TEXT_MAX_CHARS = KEY_TEXT_MAX_BYTES / 2 - 1;

class KeyTextTable {
public:
    static constexpr unsigned SLOTS = RECORD_COUNT;

    /// Characters that several slots may share. A slot's text is the tail of its storage from the
    /// slot's start on, so a text stored once serves every record that points at it or into it.
    using Storage = std::shared_ptr<const std::u16string>;

    /// Where a slot's text lives: its storage and the first character of the text in it.
    struct Piece {
        const std::u16string* storage = nullptr;
        std::size_t start = 0;
    };

    KeyTextTable() = default;
    /// A copy shares the storages (they are never changed in place).
    KeyTextTable(const KeyTextTable&) = default;
    KeyTextTable& operator=(const KeyTextTable&) = default;
    /// A table moved from is left empty, with a total of 0.
    KeyTextTable(KeyTextTable&& other) noexcept;
    KeyTextTable& operator=(KeyTextTable&& other) noexcept;

    /// The text of a slot; nothing for an empty slot or a slot number past the table.
    std::optional<std::u16string_view> Text(unsigned slot) const;
    /// Where the text of a slot lives; nothing for an empty slot.
    std::optional<Piece> PieceOf(unsigned slot) const;
    /// The slot's length in bytes including the terminator as stored in a file; 0 for an empty slot.
    std::uint64_t Length(unsigned slot) const;
    /// Fills a slot with its own copy of a text (up to an embedded 0 character), replacing what it held.
    void Set(unsigned slot, std::u16string_view text);
    /**
     * Fills a slot with the tail of a shared storage from character `start` on, replacing what it held.
     * The storage holds no 0 character. Nothing happens for a start past the storage's end.
     */
    void Share(unsigned slot, Storage storage, std::size_t start);
    /// Empties one slot.
    void Clear(unsigned slot);
    /// Empties every slot (`FreeKeyTexts`).
    void ClearAll();
    /// The sum of the lengths of all slots (`textTotal`); shared characters count once per slot.
    std::uint64_t Total() const { return total; }
    /// The characters the table keeps in memory: every storage counted once however many slots use it.
    std::uint64_t StoredChars() const;

private:
    struct Slot {
        Storage storage;
        std::size_t start = 0;
    };

    // On the heap: a set is moved and kept on stacks, and 2048 slots are large.
    std::vector<Slot> entries = std::vector<Slot>(SLOTS);
    std::uint64_t total = 0;
};

} // namespace quorvel

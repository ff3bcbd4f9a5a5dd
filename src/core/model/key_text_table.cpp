/*
 * Each slot refers to a shared, constant string and a start within it, while a running total
 * counts the bytes all slots would take when stored. Set() copies its text and passes it to
 * Share(), the one place where a slot is filled. Share() first empties the slot through Clear(),
 * so the total follows every replacement.
 */
#include "model/key_text_table.h"

#include <unordered_set>
#include <utility>

namespace quorvel {

namespace {

// Two bytes per UTF-16 unit plus the terminator: "ab" takes 6, and an empty text still takes 2,
// unlike an empty slot.
std::uint64_t StoredLength(std::size_t characters) {
    return 2 * (std::uint64_t{characters} + 1);
}

} // namespace

KeyTextTable::KeyTextTable(KeyTextTable&& other) noexcept
    : entries(std::move(other.entries))
    , total(std::exchange(other.total, 0)) {
    other.entries.clear();
}

KeyTextTable& KeyTextTable::operator=(KeyTextTable&& other) noexcept {
    if (this != &other) {
        entries = std::move(other.entries);
        total = std::exchange(other.total, 0);
        other.entries.clear();
    }
    return *this;
}

std::optional<std::u16string_view> KeyTextTable::Text(unsigned slot) const {
    if (slot >= entries.size() || !entries[slot].storage) {
        return std::nullopt;
    }
    const Slot& entry = entries[slot];
    return std::u16string_view(*entry.storage).substr(entry.start);
}

std::optional<KeyTextTable::Piece> KeyTextTable::PieceOf(unsigned slot) const {
    if (slot >= entries.size() || !entries[slot].storage) {
        return std::nullopt;
    }
    return Piece{entries[slot].storage.get(), entries[slot].start};
}

std::uint64_t KeyTextTable::Length(unsigned slot) const {
    const auto text = Text(slot);
    return text ? StoredLength(text->size()) : 0;
}

void KeyTextTable::Set(unsigned slot, std::u16string_view text) {
    if (slot >= SLOTS) {
        return;
    }
    // Without a 0 character find() returns npos and the whole text is kept.
    Share(slot, std::make_shared<const std::u16string>(text.substr(0, text.find(u'\0'))), 0);
}

void KeyTextTable::Share(unsigned slot, Storage storage, std::size_t start) {
    if (slot >= SLOTS || !storage || start > storage->size()) {
        return;
    }
    if (entries.size() != SLOTS) {
        entries.resize(SLOTS); // a table whose entries were moved away
    }
    // The by-value storage parameter keeps the characters alive even if this slot was their last
    // other owner.
    Clear(slot);
    total += StoredLength(storage->size() - start);
    entries[slot] = {std::move(storage), start};
}

void KeyTextTable::Clear(unsigned slot) {
    if (slot >= entries.size() || !entries[slot].storage) {
        return;
    }
    // Length() reads the entry, so it must run before the reset.
    total -= Length(slot);
    entries[slot] = {};
}

void KeyTextTable::ClearAll() {
    for (Slot& slot : entries) {
        slot = {};
    }
    total = 0;
}

std::uint64_t KeyTextTable::StoredChars() const {
    std::unordered_set<const std::u16string*> counted;
    std::uint64_t chars = 0;
    for (const Slot& slot : entries) {
        if (slot.storage && counted.insert(slot.storage.get()).second) {
            chars += slot.storage->size();
        }
    }
    return chars;
}

} // namespace quorvel

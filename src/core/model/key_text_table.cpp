#include "model/key_text_table.h"

#include <utility>

namespace quorvel {

namespace {

std::uint32_t StoredLength(const std::u16string& text) {
    return static_cast<std::uint32_t>(2 * (text.size() + 1));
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

const std::u16string* KeyTextTable::Text(unsigned slot) const {
    if (slot >= entries.size() || !entries[slot]) {
        return nullptr;
    }
    return &*entries[slot];
}

std::uint32_t KeyTextTable::Length(unsigned slot) const {
    const std::u16string* text = Text(slot);
    return text ? StoredLength(*text) : 0;
}

void KeyTextTable::Set(unsigned slot, std::u16string_view text) {
    if (slot >= SLOTS) {
        return;
    }
    if (entries.size() != SLOTS) {
        entries.resize(SLOTS); // a table whose entries were moved away
    }
    Clear(slot);
    entries[slot].emplace(text.substr(0, text.find(u'\0')));
    total += StoredLength(*entries[slot]);
}

void KeyTextTable::Clear(unsigned slot) {
    if (slot >= entries.size() || !entries[slot]) {
        return;
    }
    total -= StoredLength(*entries[slot]);
    entries[slot].reset();
}

void KeyTextTable::ClearAll() {
    for (auto& slot : entries) {
        slot.reset();
    }
    total = 0;
}

} // namespace quorvel

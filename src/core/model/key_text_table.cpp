#include "model/key_text_table.h"

#include <utility>

namespace quorvel {

namespace {

std::uint32_t StoredLength(const std::u16string& text) {
    return static_cast<std::uint32_t>(2 * (text.size() + 1));
}

} // namespace

KeyTextTable::KeyTextTable(KeyTextTable&& other) noexcept
    : slots(std::move(other.slots))
    , total(std::exchange(other.total, 0)) {
    other.slots.clear();
}

KeyTextTable& KeyTextTable::operator=(KeyTextTable&& other) noexcept {
    if (this != &other) {
        slots = std::move(other.slots);
        total = std::exchange(other.total, 0);
        other.slots.clear();
    }
    return *this;
}

const std::u16string* KeyTextTable::Text(unsigned slot) const {
    if (slot >= slots.size() || !slots[slot]) {
        return nullptr;
    }
    return &*slots[slot];
}

std::uint32_t KeyTextTable::Length(unsigned slot) const {
    const std::u16string* text = Text(slot);
    return text ? StoredLength(*text) : 0;
}

void KeyTextTable::Set(unsigned slot, std::u16string_view text) {
    if (slot >= SLOTS) {
        return;
    }
    if (slots.size() != SLOTS) {
        slots.resize(SLOTS); // a table whose slots were moved away
    }
    Clear(slot);
    slots[slot].emplace(text.substr(0, text.find(u'\0')));
    total += StoredLength(*slots[slot]);
}

void KeyTextTable::Clear(unsigned slot) {
    if (slot >= slots.size() || !slots[slot]) {
        return;
    }
    total -= StoredLength(*slots[slot]);
    slots[slot].reset();
}

void KeyTextTable::ClearAll() {
    for (auto& slot : slots) {
        slot.reset();
    }
    total = 0;
}

} // namespace quorvel

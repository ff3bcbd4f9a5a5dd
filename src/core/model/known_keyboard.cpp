#include "model/known_keyboard.h"

#include <algorithm>

namespace quorvel {

namespace {

bool IsSlot(int slot) {
    return slot >= 0 && slot < KnownKeyboard::SLOTS;
}

} // namespace

void KnownKeyboard::Forget() {
    std::lock_guard guard(lock);
    keyTables = {};
    macroBlock.reset();
}

void KnownKeyboard::KeyTableIs(int slot, const KeyMatrix& table) {
    if (IsSlot(slot)) {
        std::lock_guard guard(lock);
        keyTables[static_cast<std::size_t>(slot)] = table;
    }
}

void KnownKeyboard::ForgetKeyTable(int slot) {
    if (IsSlot(slot)) {
        std::lock_guard guard(lock);
        keyTables[static_cast<std::size_t>(slot)].reset();
    }
}

void KnownKeyboard::MacroBlockIs(std::span<const std::uint8_t> block) {
    std::lock_guard guard(lock);
    macroBlock.emplace(block.begin(), block.end());
}

void KnownKeyboard::ForgetMacroBlock() {
    std::lock_guard guard(lock);
    macroBlock.reset();
}

bool KnownKeyboard::HoldsKeyTable(int slot, const KeyMatrix& table) const {
    if (!IsSlot(slot)) {
        return false;
    }
    std::lock_guard guard(lock);
    const std::optional<KeyMatrix>& known = keyTables[static_cast<std::size_t>(slot)];
    return known && *known == table;
}

bool KnownKeyboard::HoldsMacroBlock(std::span<const std::uint8_t> block) const {
    std::lock_guard guard(lock);
    return macroBlock && std::ranges::equal(*macroBlock, block);
}

} // namespace quorvel

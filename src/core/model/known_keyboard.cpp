/*
 * Keeps a mutex-guarded copy of the key tables and macro block last seen on the keyboard. An empty
 * optional means unknown, so the Holds queries answer false and the caller has to send the data.
 * The setters fill single parts or, through Is(), all of them; the Forget calls and a changed
 * outside count empty them again. Each public method takes the lock itself and calls no other
 * locking method, as the mutex is not recursive.
 */
#include "model/known_keyboard.h"

#include <algorithm>

#include "macros/macro_block.h"
#include "model/byte_order.h"

namespace quorvel {

namespace {

bool IsSlot(int slot) {
    return slot >= 0 && slot < PROFILE_SLOT_COUNT;
}

} // namespace

void KnownKeyboard::Forget() {
    std::lock_guard guard(lock);
    keyTables = {};
    macroBlock.reset();
}

void KnownKeyboard::SeenChangesElsewhere(std::uint64_t changes) {
    std::lock_guard guard(lock);
    // The stored count starts at 0, so a first call with 0 discards nothing.
    if (changes != changesElsewhere) {
        changesElsewhere = changes;
        keyTables = {};
        macroBlock.reset();
    }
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

void KnownKeyboard::Is(const KeyboardTables& read) {
    std::lock_guard guard(lock);
    for (std::size_t slot = 0; slot < keyTables.size(); ++slot) {
        keyTables[slot] = read.keyTables[slot];
    }
    macroBlock = read.macroBlock;
}

std::optional<KeyMatrix> KnownKeyboard::KeyTable(int slot) const {
    if (!IsSlot(slot)) {
        return std::nullopt;
    }
    std::lock_guard guard(lock);
    // The copy is made before the guard releases the lock, so the caller owns a snapshot that
    // later updates cannot alter.
    return keyTables[static_cast<std::size_t>(slot)];
}

std::optional<std::vector<std::uint8_t>> KnownKeyboard::MacroBlock() const {
    std::lock_guard guard(lock);
    return macroBlock;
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
    const auto isBlock = [](std::span<const std::uint8_t> bytes) {
        // The size is tested first so that the magic is read only from bytes that exist.
        return bytes.size() >= MACRO_BLOCK_HEADER_BYTES && ReadU16(bytes, BLOCK_MAGIC_OFFSET) == MACRO_BLOCK_MAGIC;
    };
    std::lock_guard guard(lock);
    if (!macroBlock) {
        return false;
    }
    // An area without a block (a new keyboard's erased memory) plays no macros, as an empty block does.
    if (!isBlock(*macroBlock) && isBlock(block)) {
        return ReadU16(block, BLOCK_COUNT_OFFSET) == 0;
    }
    // Length counts as well as content: a block that is merely a prefix of the known one does not
    // match.
    return std::ranges::equal(*macroBlock, block);
}

} // namespace quorvel

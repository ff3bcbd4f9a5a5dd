#pragma once

// What the program knows the keyboard's memory to hold, so that a write of what it already holds can
// be left out. Only what was read, or written and read back alike, is known; anything else that may
// have happened to the keyboard (a write that failed half-way, one not read back, another keyboard)
// makes the part unknown, and an unknown part is always sent.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "model/key_matrix.h"

namespace quorvel {

/// The key tables of slots 0..2 and the macro block exactly as they were read from the keyboard.
struct KeyboardTables {
    std::array<KeyMatrix, PROFILE_SLOT_COUNT> keyTables{};
    /// The block read from the macro area (its `blockSize` bytes), or the header read from an area
    /// without a block.
    std::vector<std::uint8_t> macroBlock;
};

class KnownKeyboard {
public:
    /// Nothing is known any more (another keyboard, a write that may have been taken in part).
    void Forget();
    /**
     * `changes` counts the times another program may have changed the keyboard (the holds of its
     * lock that found so, KeyboardLock::ChangesElsewhere): a count other than the one last seen
     * makes everything unknown.
     */
    void SeenChangesElsewhere(std::uint64_t changes);
    /// The keyboard holds `table` as the key table of `slot` (0..2); other slots are ignored.
    void KeyTableIs(int slot, const KeyMatrix& table);
    void ForgetKeyTable(int slot);
    /// The keyboard's macro area begins with `block` (a packed block, or the header read from an area
    /// without one).
    void MacroBlockIs(std::span<const std::uint8_t> block);
    void ForgetMacroBlock();
    /// Everything that was read (ReadKeyboardConfiguration()).
    void Is(const KeyboardTables& read);

    /// What the keyboard is known to hold as the key table of `slot`; nothing when it is not known.
    std::optional<KeyMatrix> KeyTable(int slot) const;
    /// What the keyboard's macro area is known to begin with; nothing when it is not known.
    std::optional<std::vector<std::uint8_t>> MacroBlock() const;

    /// Whether the keyboard is known to hold `table` as the key table of `slot`.
    bool HoldsKeyTable(int slot, const KeyMatrix& table) const;
    /// Whether the keyboard's macro area is known to begin with exactly `block`, or to hold no block
    /// where `block` holds no macros.
    bool HoldsMacroBlock(std::span<const std::uint8_t> block) const;

private:
    mutable std::mutex lock;
    std::array<std::optional<KeyMatrix>, PROFILE_SLOT_COUNT> keyTables;
    std::optional<std::vector<std::uint8_t>> macroBlock;
    std::uint64_t changesElsewhere = 0;
};

} // namespace quorvel

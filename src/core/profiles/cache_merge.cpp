#include "profiles/cache_merge.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "macros/macro_block.h"
#include "model/byte_order.h"
#include "model/keycodes.h"

namespace quorvel {

namespace {

// The bytes of entry `index` of a packed block; nothing when the block does not hold that entry whole.
std::optional<std::span<const std::uint8_t>> EntryOf(std::span<const std::uint8_t> block, std::size_t index) {
    if (block.size() < MACRO_BLOCK_HEADER_BYTES || ReadU16(block, BLOCK_MAGIC_OFFSET) != MACRO_BLOCK_MAGIC) {
        return std::nullopt;
    }
    const std::size_t blockSize = std::min<std::size_t>(ReadU16(block, BLOCK_SIZE_OFFSET), block.size());
    if (index >= ReadU16(block, BLOCK_COUNT_OFFSET) || BLOCK_OFFSETS_OFFSET + 2 * index + 2 > blockSize) {
        return std::nullopt;
    }
    const std::size_t offset = ReadU16(block, BLOCK_OFFSETS_OFFSET + 2 * index);
    if (offset + MACRO_ENTRY_HEADER_BYTES > blockSize) {
        return std::nullopt;
    }
    const std::size_t length = MACRO_ENTRY_HEADER_BYTES + MACRO_PACKED_EVENT_BYTES * ReadU16(block, offset) +
                               2 * std::size_t{ReadU8(block, offset + 3)};
    if (offset + length > blockSize) {
        return std::nullopt;
    }
    return block.subspan(offset, length);
}

// Whether `macro`, packed as the keyboard's block was packed (with or without names), is the entry
// the keyboard holds.
bool PacksAs(const MacroRecord& macro, std::span<const std::uint8_t> entry, bool withNames) {
    const MacroRecord one[] = {macro};
    const BlockSizes sizes = MacroBlockSizes(one);
    std::vector<std::uint8_t> packed(withNames ? sizes.full : sizes.minimal);
    if (PackMacroBlock(one, packed, withNames) != 1) {
        return false;
    }
    const std::optional<std::span<const std::uint8_t>> own = EntryOf(packed, 0);
    return own && std::ranges::equal(*own, entry);
}

// Takes the cache's macros that agree with the keyboard's, position by position; returns for each
// position of the keyboard's block the id its macro has now.
std::vector<std::uint16_t> MergeMacros(std::vector<MacroRecord>& macros, std::span<const std::uint8_t> block,
                                       std::span<const MacroRecord> cached) {
    const bool withNames = block.size() >= MACRO_BLOCK_HEADER_BYTES && ReadU16(block, BLOCK_WITH_NAMES_OFFSET) != 0;
    std::vector<bool> taken(macros.size(), false);
    std::array<bool, MAX_MACROS + 1> usedIds{};
    for (std::size_t i = 0; i < macros.size() && i < cached.size(); ++i) {
        const std::optional<std::span<const std::uint8_t>> entry = EntryOf(block, i);
        const std::uint16_t id = cached[i].MacroId();
        // An id that is no macro's or that an earlier macro took would make two macros one.
        if (!entry || id == 0 || id > MAX_MACROS || usedIds[id] || !PacksAs(cached[i], *entry, withNames)) {
            continue;
        }
        macros[i] = cached[i];
        taken[i] = true;
        usedIds[id] = true;
    }
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (!taken[i]) {
            macros[i].SetMacroId(0);
        }
    }
    std::vector<std::uint16_t> ids(macros.size());
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (!taken[i]) {
            macros[i].SetMacroId(NextFreeMacroId(macros));
        }
        ids[i] = macros[i].MacroId();
    }
    return ids;
}

// Whether record `cached` sends what the keyboard holds at every position of its key.
bool AgreesWithKeyboard(const KeyAction& cached, std::span<const unsigned> positions, const KeyMatrix& table,
                        const KeyMatrix& defaults, std::span<const MacroRecord> macros) {
    // A macro record whose macro is gone would still encode as the first macro's place.
    if (cached.kind == KIND_MACRO &&
        std::ranges::none_of(macros, [&](const MacroRecord& m) { return m.MacroId() == (cached.code & 0xFFFF); })) {
        return false;
    }
    return std::ranges::all_of(
        positions, [&](unsigned s) { return EncodeRecord(cached, EntryAt(defaults, s), macros) == EntryAt(table, s); });
}

} // namespace

void MergeCachedFields(WorkingSet& read, const KeyboardTables& tables, const KeyMatrix& defaults,
                       const WorkingSet& cache) {
    if (!read.image || !cache.image) {
        return;
    }
    const std::vector<std::uint16_t> ids = MergeMacros(read.macros, tables.macroBlock, cache.macros);

    // The positions of each key's record, as an upload encodes them.
    std::array<std::vector<unsigned>, PROFILE_BLOCK_RECORDS> positions;
    for (unsigned s = 0; s < KEY_MATRIX_ENTRIES; ++s) {
        const KeyCode code = DecodeSlotCode(EntryAt(defaults, s));
        if (const unsigned row = RowOfCode(code); code != 0 && row < PROFILE_BLOCK_RECORDS) {
            positions[row].push_back(s);
        }
    }

    // Texts are shared, not copied: start from the cache's and empty every slot not taken.
    KeyTextTable texts = cache.texts;
    for (unsigned slot = 0; slot < PROFILE_BLOCK_COUNT; ++slot) {
        for (unsigned row = 0; row < PROFILE_BLOCK_RECORDS; ++row) {
            const unsigned address = RecordAddress(slot, row);
            const KeyAction cached = cache.image->Record(address);
            KeyAction record = read.image->Record(address);
            // Decoding numbered the keyboard's macros by their position.
            if (record.kind == KIND_MACRO && record.code >= 1 && record.code <= ids.size()) {
                record.code = ids[record.code - 1];
            }
            const bool takeWhole =
                slot >= PROFILE_SLOT_COUNT || positions[row].empty() ||
                AgreesWithKeyboard(cached, positions[row], tables.keyTables[slot], defaults, read.macros);
            if (takeWhole) {
                record = cached;
            } else {
                record.colourMark = cached.colourMark;
                record.spare = cached.spare;
                // How often the key plays its macro is the key's, whichever macro that is now.
                if (record.kind == KIND_MACRO && cached.kind == KIND_MACRO) {
                    record.param = cached.param;
                }
            }
            read.image->SetRecord(address, record);
            if (!takeWhole || !KindHasText(record.kind)) {
                texts.Clear(address);
            }
        }
    }
    read.texts = std::move(texts);
}

} // namespace quorvel

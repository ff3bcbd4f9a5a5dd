/*
 * Converts macros to the byte block the keyboard stores and back. MacroBlockSizes() gives the
 * length that PackMacroBlock() checks against the buffer before it writes the header, the offset
 * table and the entries. UnpackMacroBlock() makes two passes, one that checks the entries and one
 * that fills the records. Both directions share the event coding of PackMacroEvent() and
 * UnpackMacroEvent(), so a change to one side has to be matched on the other.
 */
#include "macros/macro_block.h"

#include <algorithm>
#include <string>

#include "model/byte_order.h"
#include "model/keycodes.h"

namespace quorvel {

namespace {

// Key codes by modifier bit: position n must belong to usage 0xE0 + n, whose bit PackMacroEvent()
// sets.
constexpr std::uint16_t MODIFIER_CODES[8] = {29, 42, 56, 347, 285, 54, 312, 348};

// A mask with several bits gives one key: 0x06 has bits 1 and 2 and yields 42. An empty mask
// yields 0.
std::uint16_t ModifierOfLowestBit(std::uint8_t mask) {
    for (unsigned bit = 0; bit < 8; ++bit) {
        if (mask & (1u << bit)) {
            return MODIFIER_CODES[bit];
        }
    }
    return 0;
}

// MouseCodeOf() reads these same five words back, so the two switches have to change together.
std::uint16_t MouseCodeWord(std::uint16_t usage) {
    switch (usage) {
    case 0xF1:
        return 0x0101;
    case 0xF2:
        return 0x0201;
    case 0xF3:
        return 0x0401;
    case 0xF4:
        return 0x0105;
    case 0xF5:
        return 0xFF05;
    default:
        return 0; // a mouse usage the keyboard cannot play
    }
}

std::uint16_t MouseCodeOf(std::uint16_t codeWord) {
    switch (codeWord) {
    case 0x0101:
        return MOUSE_LEFT_CODE;
    case 0x0201:
        return MOUSE_RIGHT_CODE;
    case 0x0401:
        return MOUSE_MIDDLE_CODE;
    case 0x0105:
        return WHEEL_UP_CODE;
    case 0xFF05:
        return WHEEL_DOWN_CODE;
    default:
        return 0;
    }
}

// A name takes two bytes per UTF-16 unit. PackMacroBlock() writes these same parts, and its size
// check relies on this sum being exact.
std::uint32_t EntryBytes(const MacroRecord& macro, bool withNames) {
    std::uint32_t size = MACRO_ENTRY_HEADER_BYTES + MACRO_PACKED_EVENT_BYTES * macro.EventCount();
    if (withNames) {
        size += 2 * static_cast<std::uint32_t>(macro.Name().size());
    }
    return size;
}

} // namespace

BlockSizes MacroBlockSizes(std::span<const MacroRecord> macros) {
    BlockSizes sizes;
    // One macro with 3 events and a name of 5 characters gives 16 + 2 + 4 + 12 + 10 = 44 bytes in
    // full and 34 without the name.
    const auto head = static_cast<std::uint32_t>(MACRO_BLOCK_HEADER_BYTES + 2 * macros.size());
    sizes.full = head;
    sizes.minimal = head;
    for (const MacroRecord& macro : macros) {
        sizes.full += EntryBytes(macro, true);
        sizes.minimal += EntryBytes(macro, false);
    }
    return sizes;
}

// A code whose usage page is not handled here still becomes an event: it has class 0 and code word
// 0 but keeps its delay and direction.
PackedEvent PackMacroEvent(const MacroEvent& event) {
    unsigned eventClass = EVENT_CLASS_NONE;
    std::uint16_t codeWord = 0;
    const DeviceUsage usage = UsageOfCode(event.keyCode);
    switch (usage.page) {
    case 7:
        eventClass = EVENT_CLASS_KEY;
        // The low byte tells the two forms apart. Modifier usage 0xE1 becomes bit 1 in the high
        // byte, 0x0201; plain usage 0x04 becomes 0x0402.
        if (usage.usage >= 0xE0 && usage.usage <= 0xE7) {
            codeWord = static_cast<std::uint16_t>(0x01 | ((1u << (usage.usage - 0xE0)) << 8));
        } else {
            codeWord = static_cast<std::uint16_t>(0x02 | (usage.usage << 8));
        }
        break;
    case 2:
        eventClass = EVENT_CLASS_MOUSE;
        codeWord = MouseCodeWord(usage.usage);
        break;
    case 1:
        eventClass = EVENT_CLASS_SYSTEM;
        codeWord = usage.usage;
        break;
    default:
        break;
    }
    PackedEvent packed;
    // Bits 0 to 11 hold the delay in 10 ms steps, at most 4095, and bit 15 marks a press. Pressing
    // a key with a delay of 250 ms gives 25 | 0x2000 | 0x8000 = 0xA019.
    packed.timingWord = static_cast<std::uint16_t>(((event.delayMs / 10) & 0x0FFF) | (eventClass << 12) |
                                                   (event.direction == DIRECTION_PRESS ? 0x8000 : 0));
    packed.codeWord = codeWord;
    return packed;
}

MacroEvent UnpackMacroEvent(PackedEvent packed) {
    MacroEvent event;
    // The remainder below 10 ms was dropped when packing, so a delay of 257 ms comes back as 250.
    event.delayMs = static_cast<std::uint32_t>(packed.timingWord & 0x0FFF) * 10;
    event.direction = (packed.timingWord & 0x8000) ? DIRECTION_PRESS : DIRECTION_RELEASE;
    const std::uint8_t low = static_cast<std::uint8_t>(packed.codeWord);
    const std::uint8_t high = static_cast<std::uint8_t>(packed.codeWord >> 8);
    switch ((packed.timingWord >> 12) & 0x7) {
    case EVENT_CLASS_MOUSE:
        event.keyCode = MouseCodeOf(packed.codeWord);
        break;
    case EVENT_CLASS_KEY:
        // A low byte other than 0x02 is read as the modifier form, with the high byte as the mask.
        event.keyCode = low == 0x02 ? CodeOfUsage(7, high) : ModifierOfLowestBit(high);
        break;
    case EVENT_CLASS_CONSUMER:
        event.keyCode = CodeOfUsage(12, packed.codeWord);
        break;
    case EVENT_CLASS_SYSTEM:
        event.keyCode = CodeOfUsage(1, packed.codeWord);
        break;
    default:
        event.keyCode = 0;
        break;
    }
    return event;
}

int PackMacroBlock(std::span<const MacroRecord> macros, std::span<std::uint8_t> buffer, bool withNames) {
    const BlockSizes sizes = MacroBlockSizes(macros);
    const std::uint32_t size = withNames ? sizes.full : sizes.minimal;
    // The second limit comes from the 16-bit size field; since entry offsets lie below the size,
    // it keeps them within 16 bits too.
    if (size > buffer.size() || size > 0xFFFF) {
        return 0;
    }
    const std::size_t n = macros.size();
    WriteU16(buffer, BLOCK_MAGIC_OFFSET, MACRO_BLOCK_MAGIC);
    WriteU16(buffer, BLOCK_SIZE_OFFSET, static_cast<std::uint16_t>(size));
    WriteU16(buffer, BLOCK_COUNT_OFFSET, static_cast<std::uint16_t>(n));
    WriteU16(buffer, BLOCK_WITH_NAMES_OFFSET, withNames ? 1 : 0);

    // Entries begin right after the offset table, at byte 20 for two macros.
    std::size_t offset = MACRO_BLOCK_HEADER_BYTES + 2 * n;
    for (std::size_t i = 0; i < n; ++i) {
        const MacroRecord& macro = macros[i];
        // Without names the empty string makes the length byte 0 and skips the loop that writes
        // the characters.
        const std::u16string name = withNames ? macro.Name() : std::u16string();
        const std::uint16_t events = macro.EventCount();
        WriteU16(buffer, BLOCK_OFFSETS_OFFSET + 2 * i, static_cast<std::uint16_t>(offset));
        WriteU16(buffer, offset, events);
        WriteU8(buffer, offset + 2, macro.Cycles());
        WriteU8(buffer, offset + 3, static_cast<std::uint8_t>(name.size()));
        offset += MACRO_ENTRY_HEADER_BYTES;
        for (std::size_t e = 0; e < events; ++e) {
            const PackedEvent packed = PackMacroEvent(macro.Event(e));
            WriteU16(buffer, offset, packed.timingWord);
            WriteU16(buffer, offset + 2, packed.codeWord);
            offset += MACRO_PACKED_EVENT_BYTES;
        }
        for (char16_t c : name) {
            WriteU16(buffer, offset, static_cast<std::uint16_t>(c));
            offset += 2;
        }
    }
    return 1;
}

int UnpackMacroBlock(std::span<const std::uint8_t> block, std::vector<MacroRecord>& records,
                     std::u16string_view namePrefix) {
    // Emptied before the first check, so a failing return leaves no records from an earlier read.
    records.clear();
    // The length test must come first, as it lets the header fields be read.
    if (block.size() < MACRO_BLOCK_HEADER_BYTES || ReadU16(block, BLOCK_MAGIC_OFFSET) != MACRO_BLOCK_MAGIC) {
        return MACRO_BLOCK_IMPOSSIBLE;
    }
    const std::size_t blockSize = ReadU16(block, BLOCK_SIZE_OFFSET);
    const std::size_t n = ReadU16(block, BLOCK_COUNT_OFFSET);
    const std::size_t entriesStart = MACRO_BLOCK_HEADER_BYTES + 2 * n;
    // A block size of at least `entriesStart` means the whole offset table lies inside the bytes
    // read below.
    if (n > MAX_MACROS || blockSize > block.size() || blockSize < entriesStart) {
        return MACRO_BLOCK_IMPOSSIBLE;
    }
    // From here the stated size is the limit, so bytes after the block are ignored.
    const auto bytes = block.first(blockSize);

    // Every entry is checked before anything is kept: an impossible block gives no macro at all.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t offset = ReadU16(bytes, BLOCK_OFFSETS_OFFSET + 2 * i);
        // The entry's header has to fit before its event count and name length can be read. An
        // offset pointing back into the header or table is refused.
        if (offset < entriesStart || offset + MACRO_ENTRY_HEADER_BYTES > blockSize) {
            return MACRO_BLOCK_IMPOSSIBLE;
        }
        const std::size_t events = ReadU16(bytes, offset);
        const std::size_t nameLength = ReadU8(bytes, offset + 3);
        if (events > MAX_MACRO_EVENTS ||
            offset + MACRO_ENTRY_HEADER_BYTES + MACRO_PACKED_EVENT_BYTES * events + 2 * nameLength > blockSize) {
            return MACRO_BLOCK_IMPOSSIBLE;
        }
    }

    records.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        MacroRecord& record = records[i];
        std::size_t offset = ReadU16(bytes, BLOCK_OFFSETS_OFFSET + 2 * i);
        const std::uint16_t events = ReadU16(bytes, offset);
        const std::size_t nameLength = ReadU8(bytes, offset + 3);
        record.SetCycles(ReadU8(bytes, offset + 2));
        // WriteBackMacros() resets keys whose macro is marked new, so macros read from a block
        // start unmarked.
        record.SetNewSinceApply(0);
        record.SetMacroId(static_cast<std::uint16_t>(i + 1));
        record.SetEventCount(events);
        offset += MACRO_ENTRY_HEADER_BYTES;
        for (std::size_t e = 0; e < events; ++e) {
            record.SetEvent(e, UnpackMacroEvent({ReadU16(bytes, offset), ReadU16(bytes, offset + 2)}));
            offset += MACRO_PACKED_EVENT_BYTES;
        }
        // A stored name ends at its first 0 character; one that is empty then counts as no name.
        std::u16string name;
        // `offset` now stands at the name. It need not move past it, because the next entry is
        // found through the offset table.
        for (std::size_t c = 0; c < nameLength; ++c) {
            const auto unit = static_cast<char16_t>(ReadU16(bytes, offset + 2 * c));
            if (unit == 0) {
                break;
            }
            name.push_back(unit);
        }
        if (name.empty()) {
            name.assign(namePrefix);
            // The number is the entry's position, so a nameless third entry gets the prefix
            // followed by 3, whatever the other entries are called.
            for (char digit : std::to_string(i + 1)) {
                name.push_back(static_cast<char16_t>(digit));
            }
        }
        record.SetName(name);
    }
    return static_cast<int>(n);
}

} // namespace quorvel

/*
 * Reads and writes a macro's fields directly in its byte array, through the little-endian helpers
 * and the offsets of the header, so no second decoded copy has to be kept in step. Counts and
 * event indexes are clamped or checked here, because the array can also be filled from outside
 * through Bytes(). Appending builds on the count and the event setter, while the two free
 * functions search a span of records by id and take no lock themselves.
 */
#include "macros/macro_record.h"

#include <algorithm>

#include "model/byte_order.h"

namespace quorvel {

MacroEvent MacroEvent::Read(std::span<const std::uint8_t, MACRO_EVENT_BYTES> bytes) {
    MacroEvent event;
    event.delayMs = ReadU32(bytes, 0);
    event.keyCode = ReadU16(bytes, 4);
    event.direction = ReadU16(bytes, 6);
    return event;
}

void MacroEvent::Write(std::span<std::uint8_t, MACRO_EVENT_BYTES> bytes) const {
    WriteU32(bytes, 0, delayMs);
    WriteU16(bytes, 4, keyCode);
    WriteU16(bytes, 6, direction);
}

std::u16string MacroRecord::Name() const {
    std::u16string name;
    for (std::size_t i = 0; i < MACRO_NAME_MAX_CHARS; ++i) {
        // The loop ends after unit 248, so the last unit of the field is not read even when the
        // terminator is absent.
        const char16_t c = static_cast<char16_t>(ReadU16(bytes, MACRO_NAME_OFFSET + 2 * i));
        if (c == 0) {
            break;
        }
        name.push_back(c);
    }
    return name;
}

void MacroRecord::SetName(std::u16string_view name) {
    std::size_t length = std::min(name.size(), MACRO_NAME_MAX_CHARS);
    // Without an embedded 0, find() returns npos, the largest size_t, and the minimum leaves the
    // length as it was.
    length = std::min(length, name.find(u'\0'));
    for (std::size_t i = 0; i < MACRO_NAME_UNITS; ++i) {
        // Writing zeros to the end of the field supplies the terminator and removes the tail of a
        // longer old name, which would otherwise make records with equal names compare unequal.
        WriteU16(bytes, MACRO_NAME_OFFSET + 2 * i, i < length ? static_cast<std::uint16_t>(name[i]) : 0);
    }
}

std::uint8_t MacroRecord::Cycles() const {
    return ReadU8(bytes, MACRO_CYCLES_OFFSET);
}

void MacroRecord::SetCycles(std::uint8_t cycles) {
    WriteU8(bytes, MACRO_CYCLES_OFFSET, cycles);
}

std::uint32_t MacroRecord::NewSinceApply() const {
    return ReadU32(bytes, MACRO_NEW_OFFSET);
}

void MacroRecord::SetNewSinceApply(std::uint32_t value) {
    WriteU32(bytes, MACRO_NEW_OFFSET, value);
}

std::uint16_t MacroRecord::MacroId() const {
    return ReadU16(bytes, MACRO_ID_OFFSET);
}

void MacroRecord::SetMacroId(std::uint16_t id) {
    WriteU16(bytes, MACRO_ID_OFFSET, id);
}

std::uint16_t MacroRecord::EventCount() const {
    return static_cast<std::uint16_t>(
        std::min<std::size_t>(ReadU16(bytes, MACRO_EVENT_COUNT_OFFSET), MAX_MACRO_EVENTS));
}

void MacroRecord::SetEventCount(std::uint16_t count) {
    WriteU16(bytes, MACRO_EVENT_COUNT_OFFSET,
             static_cast<std::uint16_t>(std::min<std::size_t>(count, MAX_MACRO_EVENTS)));
}

MacroEvent MacroRecord::Event(std::size_t index) const {
    if (index >= MAX_MACRO_EVENTS) {
        return {};
    }
    // The last index, 1999, starts at 512 + 8 * 1999 = 16504 and ends at 16512, exactly the end of
    // the record.
    return MacroEvent::Read(std::span<const std::uint8_t>(bytes)
                                .subspan(MACRO_EVENTS_OFFSET + MACRO_EVENT_BYTES * index)
                                .first<MACRO_EVENT_BYTES>());
}

void MacroRecord::SetEvent(std::size_t index, const MacroEvent& event) {
    if (index >= MAX_MACRO_EVENTS) {
        return;
    }
    event.Write(std::span(bytes).subspan(MACRO_EVENTS_OFFSET + MACRO_EVENT_BYTES * index).first<MACRO_EVENT_BYTES>());
}

bool MacroRecord::AppendEvent(MacroEvent event) {
    const std::uint16_t count = EventCount();
    if (count >= MAX_MACRO_EVENTS) {
        return false;
    }
    if (event.direction > DIRECTION_RELEASE) {
        event.direction = DIRECTION_PRESS;
    }
    // SetEvent() stores a direction unchanged, so it had to be normalised above. The old count is
    // the index of the first free entry: with 3 events, the new one goes to index 3 and the count
    // becomes 4.
    SetEvent(count, event);
    SetEventCount(static_cast<std::uint16_t>(count + 1));
    return true;
}

std::uint16_t NextFreeMacroId(std::span<const MacroRecord> macros) {
    // One entry more than MAX_MACROS lets an id index the array directly; entry 0 stays unused.
    // Ids outside 1..100 are ignored, as they would index past the array or block no valid id.
    // With ids 1, 2 and 4 taken the result is 3.
    std::array<bool, MAX_MACROS + 1> used{};
    for (const MacroRecord& macro : macros) {
        const std::uint16_t id = macro.MacroId();
        if (id >= 1 && id <= MAX_MACROS) {
            used[id] = true;
        }
    }
    for (std::uint16_t id = 1; id <= MAX_MACROS; ++id) {
        if (!used[id]) {
            return id;
        }
    }
    return 0;
}

int FindMacroIndexIn(std::span<const MacroRecord> macros, std::uint16_t id) {
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (macros[i].MacroId() == id) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace quorvel

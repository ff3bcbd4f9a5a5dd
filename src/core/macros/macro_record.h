#pragma once

// One macro as a fixed 16512-byte little-endian record; the same bytes are stored in profile files,
// so every offset here is part of that file format.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr std::size_t MAX_MACROS = 100;
inline constexpr std::size_t MAX_MACRO_EVENTS = 2000;
inline constexpr std::uint32_t MAX_MACRO_DELAY_MS = 40000;
inline constexpr std::size_t MACRO_RECORD_BYTES = 16512;
inline constexpr std::size_t MACRO_EVENT_BYTES = 8;
/// The name field holds 250 UTF-16 units: at most 249 characters and a terminator.
inline constexpr std::size_t MACRO_NAME_UNITS = 250;
inline constexpr std::size_t MACRO_NAME_MAX_CHARS = 249;

inline constexpr std::size_t MACRO_NAME_OFFSET = 0;
inline constexpr std::size_t MACRO_CYCLES_OFFSET = 500;      // u8
inline constexpr std::size_t MACRO_NEW_OFFSET = 502;         // u32 `newSinceApply`
inline constexpr std::size_t MACRO_ID_OFFSET = 506;          // u16 `macroId`
inline constexpr std::size_t MACRO_EVENT_COUNT_OFFSET = 508; // u16 `eventCount`
inline constexpr std::size_t MACRO_EVENTS_OFFSET = 512;

inline constexpr std::uint16_t DIRECTION_PRESS = 0;
inline constexpr std::uint16_t DIRECTION_RELEASE = 1;

/// Key codes of the mouse events a macro can hold.
inline constexpr std::uint16_t MOUSE_LEFT_CODE = 369;
inline constexpr std::uint16_t MOUSE_RIGHT_CODE = 370;
inline constexpr std::uint16_t MOUSE_MIDDLE_CODE = 371;
inline constexpr std::uint16_t WHEEL_UP_CODE = 353;
inline constexpr std::uint16_t WHEEL_DOWN_CODE = 354;

/// One step of a macro: a key or mouse event and the pause after it.
struct MacroEvent {
    std::uint32_t delayMs = 0;
    std::uint16_t keyCode = 0;
    std::uint16_t direction = DIRECTION_PRESS;

    static MacroEvent Read(std::span<const std::uint8_t, MACRO_EVENT_BYTES> bytes);
    void Write(std::span<std::uint8_t, MACRO_EVENT_BYTES> bytes) const;
    bool operator==(const MacroEvent&) const = default;
};

/// A macro record. Entries at and past the event count carry no meaning.
class MacroRecord {
public:
    MacroRecord() = default;

    std::span<std::uint8_t, MACRO_RECORD_BYTES> Bytes() { return bytes; }
    std::span<const std::uint8_t, MACRO_RECORD_BYTES> Bytes() const { return bytes; }

    /// The name up to its terminator; a field without terminator gives its first 249 characters.
    std::u16string Name() const;
    /// Stores at most 249 characters (up to an embedded 0) and clears the rest of the field.
    void SetName(std::u16string_view name);

    std::uint8_t Cycles() const;
    void SetCycles(std::uint8_t cycles);
    std::uint32_t NewSinceApply() const;
    void SetNewSinceApply(std::uint32_t value);
    std::uint16_t MacroId() const;
    void SetMacroId(std::uint16_t id);

    /// The number of valid events; a stored count above 2000 reads as 2000, so no reader ever looks
    /// past the record.
    std::uint16_t EventCount() const;
    /// Stores a count of at most 2000.
    void SetEventCount(std::uint16_t count);

    /// Event `index` (0..1999); a default event past the array.
    MacroEvent Event(std::size_t index) const;
    void SetEvent(std::size_t index, const MacroEvent& event);
    /// Adds an event after the last one; a 2001st event is not added (false). A direction above 1
    /// is stored as a press.
    bool AppendEvent(MacroEvent event);

    bool operator==(const MacroRecord&) const = default;

private:
    std::array<std::uint8_t, MACRO_RECORD_BYTES> bytes{};
};

/// The lowest id 1..100 that no macro of the set uses; 0 when all are taken.
std::uint16_t NextFreeMacroId(std::span<const MacroRecord> macros);

/// The position of the macro with `id`; 0 when no macro has it (0 is also the first macro's place).
int FindMacroIndexIn(std::span<const MacroRecord> macros, std::uint16_t id);

} // namespace quorvel

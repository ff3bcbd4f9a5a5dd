// The keyboard's side of the vendor command collection: its memory and the commands it obeys.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "memory_layout.h"

namespace quorvel::sim {

enum CommandCode : std::uint8_t {
    CMD_BEGIN = 0x01,
    CMD_END = 0x02,
    CMD_READ_DEVICE_INFO = 0x03,
    CMD_WRITE_DEVICE_INFO = 0x04,
    CMD_READ_LIGHTING = 0x05,
    CMD_WRITE_LIGHTING = 0x06,
    CMD_READ_KEYMAP = 0x07,
    CMD_WRITE_KEYMAP = 0x08,
    CMD_READ_MACROS = 0x09,
    CMD_WRITE_MACROS = 0x0A,
    CMD_READ_DEFAULT_KEYMAP = 0x0F,
    CMD_WRITE_KEY_COLOURS = 0x11,
};

inline constexpr std::uint8_t kReportId = 4;
inline constexpr std::uint8_t kStatusDone = 0x00;
inline constexpr std::uint8_t kStatusRefused = 0xFE;

using Report = std::array<std::uint8_t, kReportBytes>;

// 16-bit sum of bytes 3..63, carries dropped.
std::uint16_t ReportChecksum(std::span<const std::uint8_t, kReportBytes> report);

// An answer to the request: its command, length and address echoed, the status set, the payload
// zero, report id and checksum filled in.
Report AnswerTo(std::span<const std::uint8_t, kReportBytes> request, std::uint8_t status);

struct CommandOutcome {
    Report answer{};
    bool persist = false;          // the memory changed in a way the state file must keep now
    const char* refusal = nullptr; // why the keyboard answered 0xFE
};

class SimKeyboard {
public:
    SimKeyboard();

    StateImage& Image() { return image_; }
    const StateImage& Image() const { return image_; }

    bool BracketOpen() const { return bracketOpen_; }
    // An unplug or a stop of the library loses an open bracket.
    void CloseBracket() { bracketOpen_ = false; }

    // Obeys one report written to the command collection, or refuses it as the keyboard does.
    CommandOutcome Handle(std::span<const std::uint8_t, kReportBytes> report);

    // Usable bytes of the macro area: byte 11 of the information block in 128-byte units.
    std::size_t MacroAreaBytes() const;

private:
    CommandOutcome Read(std::span<const std::uint8_t, kReportBytes> report, DevBridgeSimArea area, std::size_t limit,
                        bool mayRunPastEnd) const;
    CommandOutcome Write(std::span<const std::uint8_t, kReportBytes> report, DevBridgeSimArea area, std::size_t limit);
    CommandOutcome ReadInfo(std::span<const std::uint8_t, kReportBytes> report) const;
    CommandOutcome WriteInfo(std::span<const std::uint8_t, kReportBytes> report);

    StateImage image_{};
    bool bracketOpen_ = false;
};

} // namespace quorvel::sim

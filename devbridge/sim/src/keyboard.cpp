/*
 * Interprets 64-byte command reports against one in-memory image and builds a 64-byte answer to
 * each. Handle checks the report id, then the checksum, then picks the command; area commands go
 * through Read and Write, the information block through ReadInfo and WriteInfo. A refused report
 * leaves the image as it was and is answered with status 0xFE and a reason. Area writes need the
 * bracket that CMD_BEGIN opens and CMD_END closes. No file is touched here: the outcome's persist
 * flag asks the caller to save.
 */
#include "keyboard.h"

#include <algorithm>

#include "factory.h"

namespace quorvel::sim {
namespace {

// Byte 0 holds the report id and bytes 1 and 2 the checksum, low byte first. The payload starts at
// 8, so the largest piece of 56 bytes ends exactly at the report's 64.
constexpr std::size_t kCommandByte = 3;
constexpr std::size_t kLengthByte = 4;
constexpr std::size_t kAddressByte = 5;
constexpr std::size_t kStatusByte = 7;
constexpr std::size_t kPayloadByte = 8;

// Low byte first: 0x2A, 0x01 gives 0x012A, or 298. The result is at most 65535, so adding a piece
// length to it cannot wrap.
std::size_t AddressOf(std::span<const std::uint8_t, kReportBytes> report) {
    return static_cast<std::size_t>(report[kAddressByte]) | (static_cast<std::size_t>(report[kAddressByte + 1]) << 8);
}

// The outcome keeps the pointer, not a copy of the text, so pass a string literal or something
// else that outlives it.
CommandOutcome Refused(std::span<const std::uint8_t, kReportBytes> report, const char* why) {
    CommandOutcome outcome;
    outcome.answer = AnswerTo(report, kStatusRefused);
    outcome.refusal = why;
    return outcome;
}

CommandOutcome Done(std::span<const std::uint8_t, kReportBytes> report) {
    CommandOutcome outcome;
    outcome.answer = AnswerTo(report, kStatusDone);
    return outcome;
}

// Must run after the last change to bytes 3..63. The checksum's own bytes lie outside the sum, so
// an answer can be sealed again once its payload is in.
void Seal(Report& answer) {
    const std::uint16_t sum = ReportChecksum(answer);
    answer[1] = static_cast<std::uint8_t>(sum);
    answer[2] = static_cast<std::uint8_t>(sum >> 8);
}

} // namespace

std::uint16_t ReportChecksum(std::span<const std::uint8_t, kReportBytes> report) {
    // 61 bytes of at most 255 add up to at most 15555, so the sum fits 16 bits.
    std::uint32_t sum = 0;
    for (std::size_t i = kCommandByte; i < kReportBytes; ++i) {
        sum += report[i];
    }
    return static_cast<std::uint16_t>(sum);
}

Report AnswerTo(std::span<const std::uint8_t, kReportBytes> request, std::uint8_t status) {
    Report answer{};
    answer[0] = kReportId;
    std::copy_n(request.begin() + kCommandByte, kStatusByte - kCommandByte, answer.begin() + kCommandByte);
    answer[kStatusByte] = status;
    Seal(answer);
    return answer;
}

SimKeyboard::SimKeyboard() {
    FillFactoryImage(image_, kDefaultMacroUnits);
}

// Read from the image on each call, so a changed size byte counts from the next command. The
// largest value, 255 * 128 = 32640, is the whole area; with 0 units every macro read or write is
// refused.
std::size_t SimKeyboard::MacroAreaBytes() const {
    return static_cast<std::size_t>(image_[AreaOf(SIM_AREA_INFO).offset + kInfoMacroUnits]) * kMacroUnitBytes;
}

CommandOutcome SimKeyboard::Handle(std::span<const std::uint8_t, kReportBytes> report) {
    if (report[0] != kReportId) {
        return Refused(report, "report id is not 4");
    }
    const std::uint16_t carried = static_cast<std::uint16_t>(report[1] | (report[2] << 8));
    if (carried != ReportChecksum(report)) {
        return Refused(report, "report checksum does not match bytes 3..63");
    }

    switch (report[kCommandByte]) {
    case CMD_BEGIN:
        bracketOpen_ = true;
        return Done(report);
    case CMD_END: {
        // Also answered without an open bracket: an END whose first answer was lost is sent again.
        bracketOpen_ = false;
        CommandOutcome outcome = Done(report);
        outcome.persist = true;
        return outcome;
    }
    case CMD_READ_DEVICE_INFO:
        return ReadInfo(report);
    case CMD_WRITE_DEVICE_INFO:
        return WriteInfo(report);
    case CMD_READ_LIGHTING:
        // The program fetches each 42-byte record with a 56-byte read, so the read of the last
        // record runs past the area; those bytes read as 0.
        return Read(report, SIM_AREA_LIGHTING, AreaOf(SIM_AREA_LIGHTING).size, true);
    case CMD_WRITE_LIGHTING:
        return Write(report, SIM_AREA_LIGHTING, AreaOf(SIM_AREA_LIGHTING).size);
    case CMD_READ_KEYMAP:
        return Read(report, SIM_AREA_KEYMAPS, AreaOf(SIM_AREA_KEYMAPS).size, false);
    case CMD_WRITE_KEYMAP:
        return Write(report, SIM_AREA_KEYMAPS, AreaOf(SIM_AREA_KEYMAPS).size);
    case CMD_READ_MACROS:
        return Read(report, SIM_AREA_MACROS, MacroAreaBytes(), false);
    case CMD_WRITE_MACROS:
        return Write(report, SIM_AREA_MACROS, MacroAreaBytes());
    case CMD_READ_DEFAULT_KEYMAP:
        return Read(report, SIM_AREA_FACTORY_KEYMAP, AreaOf(SIM_AREA_FACTORY_KEYMAP).size, false);
    case CMD_WRITE_KEY_COLOURS:
        return Write(report, SIM_AREA_KEY_COLOURS, AreaOf(SIM_AREA_KEY_COLOURS).size);
    default:
        return Refused(report, "unknown command");
    }
}

// The limit is passed apart from the area because the usable macro area can be smaller than the
// space kept for it.
CommandOutcome SimKeyboard::Read(std::span<const std::uint8_t, kReportBytes> report, DevBridgeSimArea area,
                                 std::size_t limit, bool mayRunPastEnd) const {
    const std::size_t length = report[kLengthByte];
    const std::size_t address = AddressOf(report);
    if (length == 0 || length > kPieceBytes) {
        return Refused(report, "piece length outside 1..56");
    }
    // The start must lie inside the area even when the end need not; otherwise limit - address
    // below would wrap.
    if (address >= limit || (!mayRunPastEnd && address + length > limit)) {
        return Refused(report, "address and length outside the area");
    }
    CommandOutcome outcome = Done(report);
    // For the last lighting record, address 84 and length 56 with a limit of 126 leave 42 bytes to
    // copy; the other 14 stay zero from AnswerTo.
    const std::size_t available = std::min(length, limit - address);
    const auto from = image_.begin() + static_cast<std::ptrdiff_t>(AreaOf(area).offset + address);
    std::copy_n(from, available, outcome.answer.begin() + kPayloadByte);
    // AnswerTo sealed an empty payload, so the checksum has to be made again.
    Seal(outcome.answer);
    return outcome;
}

// Changes the image but leaves persist false: the pieces of a bracket are saved together when
// CMD_END asks for it.
CommandOutcome SimKeyboard::Write(std::span<const std::uint8_t, kReportBytes> report, DevBridgeSimArea area,
                                  std::size_t limit) {
    const std::size_t length = report[kLengthByte];
    const std::size_t address = AddressOf(report);
    if (!bracketOpen_) {
        return Refused(report, "write outside a CMD_BEGIN/CMD_END bracket");
    }
    if (length == 0 || length > kPieceBytes) {
        return Refused(report, "piece length outside 1..56");
    }
    if (address + length > limit) {
        return Refused(report, "address and length outside the area");
    }
    const auto to = image_.begin() + static_cast<std::ptrdiff_t>(AreaOf(area).offset + address);
    std::copy_n(report.begin() + kPayloadByte, length, to);
    return Done(report);
}

CommandOutcome SimKeyboard::ReadInfo(std::span<const std::uint8_t, kReportBytes> report) const {
    if (AddressOf(report) != 0 || report[kLengthByte] != kInfoBytes) {
        return Refused(report, "the information block is read whole (address 0, length 44)");
    }
    CommandOutcome outcome = Done(report);
    std::copy_n(image_.begin() + AreaOf(SIM_AREA_INFO).offset, kInfoBytes, outcome.answer.begin() + kPayloadByte);
    Seal(outcome.answer);
    return outcome;
}

// Needs no open bracket and asks for the save itself.
CommandOutcome SimKeyboard::WriteInfo(std::span<const std::uint8_t, kReportBytes> report) {
    if (AddressOf(report) != 0 || report[kLengthByte] != kInfoBytes) {
        return Refused(report, "the information block is written whole (address 0, length 44)");
    }
    const std::uint8_t slot = report[kPayloadByte + kInfoActiveSlot];
    if (slot >= kProfiles) {
        return Refused(report, "active slot outside 0..2");
    }
    // Only the active slot is the host's to set; the macro area size and the lighting modes are
    // what the keyboard is, whatever the host sends back.
    image_[AreaOf(SIM_AREA_INFO).offset + kInfoActiveSlot] = slot;
    CommandOutcome outcome = Done(report);
    outcome.persist = true;
    return outcome;
}

} // namespace quorvel::sim

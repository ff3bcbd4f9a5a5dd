/*
 * Packs command fields into a 64-byte request with its checksum, and folds the transport result
 * and the answer's status byte into one command result.
 */
#include "device/device_report.h"

#include <algorithm>

namespace quorvel {

std::uint16_t ReportChecksum(std::span<const std::uint8_t, REPORT_BYTES> report) {
    std::uint32_t sum = 0;
    // Starts past the id and the checksum's own bytes, so a stored checksum does not alter the
    // sum; 61 bytes of at most 255 give 15555, which fits 16 bits.
    for (std::size_t i = REPORT_COMMAND_OFFSET; i < REPORT_BYTES; ++i) {
        sum += report[i];
    }
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

DeviceReport BuildRequest(std::uint8_t command, std::uint8_t dataLength, std::uint16_t address,
                          std::span<const std::uint8_t> payload) {
    DeviceReport report{};
    report[REPORT_ID_OFFSET] = REPORT_ID;
    report[REPORT_COMMAND_OFFSET] = command;
    report[REPORT_LENGTH_OFFSET] = dataLength;
    report[REPORT_ADDRESS_OFFSET] = static_cast<std::uint8_t>(address & 0xFFu);
    report[REPORT_ADDRESS_OFFSET + 1] = static_cast<std::uint8_t>(address >> 8);
    report[REPORT_STATUS_OFFSET] = 0;
    // A payload of 60 bytes is cut to 56; dataLength goes out as the caller gave it and is not
    // derived from the payload.
    const std::size_t n = std::min(payload.size(), PIECE_BYTES);
    std::copy_n(payload.begin(), n, report.begin() + REPORT_PAYLOAD_OFFSET);
    const std::uint16_t checksum = ReportChecksum(report);
    report[REPORT_CHECKSUM_OFFSET] = static_cast<std::uint8_t>(checksum & 0xFFu);
    report[REPORT_CHECKSUM_OFFSET + 1] = static_cast<std::uint8_t>(checksum >> 8);
    return report;
}

int CommandResult(int transportResult, std::span<const std::uint8_t, REPORT_BYTES> answer) {
    // After a failed exchange the answer is not looked at.
    if (transportResult != RESULT_DONE) {
        return transportResult;
    }
    switch (answer[REPORT_STATUS_OFFSET]) {
    case STATUS_REFUSED_FF:
        return RESULT_REFUSED_FF;
    case STATUS_REFUSED_FE:
        return RESULT_REFUSED_FE;
    default:
        return RESULT_DONE;
    }
}

} // namespace quorvel

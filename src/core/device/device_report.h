#pragma once

// The 64-byte report exchanged with the keyboard's vendor command collection, and the results
// every command returns.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvel {

inline constexpr std::size_t REPORT_BYTES = 64;
/// The largest piece of data one report carries.
inline constexpr std::size_t PIECE_BYTES = 56;

/// Byte offsets of the `DeviceReport` fields (requests and answers share the layout).
inline constexpr std::size_t REPORT_ID_OFFSET = 0;       // `reportId`, 4 in requests
inline constexpr std::size_t REPORT_CHECKSUM_OFFSET = 1; // `reportChecksum`, u16 little-endian
inline constexpr std::size_t REPORT_COMMAND_OFFSET = 3;  // `commandCode`, echoed by the answer
inline constexpr std::size_t REPORT_LENGTH_OFFSET = 4;   // `dataLength`
inline constexpr std::size_t REPORT_ADDRESS_OFFSET = 5;  // `address`, u16 little-endian
inline constexpr std::size_t REPORT_STATUS_OFFSET = 7;   // `status`, 0xFF/0xFE in an answer = refused
inline constexpr std::size_t REPORT_PAYLOAD_OFFSET = 8;  // `payload`, 56 bytes

inline constexpr std::uint8_t REPORT_ID = 4;
inline constexpr std::uint8_t STATUS_REFUSED_FF = 0xFF;
inline constexpr std::uint8_t STATUS_REFUSED_FE = 0xFE;

using DeviceReport = std::array<std::uint8_t, REPORT_BYTES>;

/// Command codes; no other codes are sent by the program.
inline constexpr std::uint8_t CMD_BEGIN = 0x01;
inline constexpr std::uint8_t CMD_END = 0x02;
inline constexpr std::uint8_t CMD_READ_DEVICE_INFO = 0x03;
inline constexpr std::uint8_t CMD_WRITE_DEVICE_INFO = 0x04;
inline constexpr std::uint8_t CMD_READ_LIGHTING = 0x05;
inline constexpr std::uint8_t CMD_WRITE_LIGHTING = 0x06;
inline constexpr std::uint8_t CMD_READ_KEYMAP = 0x07;
inline constexpr std::uint8_t CMD_WRITE_KEYMAP = 0x08;
inline constexpr std::uint8_t CMD_READ_MACROS = 0x09;
inline constexpr std::uint8_t CMD_WRITE_MACROS = 0x0A;
inline constexpr std::uint8_t CMD_READ_DEFAULT_KEYMAP = 0x0F;
inline constexpr std::uint8_t CMD_WRITE_KEY_COLOURS = 0x11;

/// Sizes of the keyboard's areas as the commands see them.
inline constexpr std::size_t DEVICE_INFO_BYTES = 44;      // `DeviceInfoBlock`
inline constexpr std::size_t KEY_MATRIX_BYTES = 378;      // one `KeyMatrix`: 126 entries of 3 bytes
inline constexpr std::size_t KEY_COLOUR_AREA_BYTES = 512; // per-key colours of one profile
inline constexpr int PROFILE_SLOT_COUNT = 3;

/// Command results: 1 done, everything else a failure.
inline constexpr int RESULT_DONE = 1;
inline constexpr int RESULT_NO_DEVICE = 0;            // no keyboard, or the wait failed
inline constexpr int RESULT_NOT_ACCEPTED = -1;        // the library refused the report
inline constexpr int RESULT_NO_ANSWER = -2;           // no fitting answer after three tries
inline constexpr int RESULT_REFUSED_FF = -102;        // the keyboard answered status 0xFF
inline constexpr int RESULT_REFUSED_FE = -103;        // the keyboard answered status 0xFE
inline constexpr int RESULT_SLOT_OUT_OF_RANGE = -201; // key-matrix profile not 0..2
inline constexpr int RESULT_DEVICE_BUSY = -401;       // another program kept the keyboard; nothing was sent

/// 16-bit sum of bytes 3..63, carries dropped.
std::uint16_t ReportChecksum(std::span<const std::uint8_t, REPORT_BYTES> report);

/// A request: `reportId` 4, the fields given, `status` 0, `payload` = data (at most 56 bytes; the
/// rest zero) and `reportChecksum` computed last.
DeviceReport BuildRequest(std::uint8_t command, std::uint8_t dataLength, std::uint16_t address,
                          std::span<const std::uint8_t> payload = {});

/// The command result convention: a transport result other than 1 stands; otherwise the answer's
/// status 0xFF gives -102, 0xFE gives -103, anything else 1.
int CommandResult(int transportResult, std::span<const std::uint8_t, REPORT_BYTES> answer);

} // namespace quorvel

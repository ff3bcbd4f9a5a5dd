#pragma once

// The commands the program sends to the keyboard, each one or more transactions.

#include <cstddef>
#include <cstdint>
#include <span>

#include "device/device_report.h"

namespace quorvel {

class DeviceLink;

class KeyboardLock;

/**
 * Every command returns 1 done, 0 no keyboard, -1 report not accepted, -2 no fitting answer,
 * -102 / -103 the keyboard refused (status 0xFF / 0xFE), -201 key-matrix profile out of range,
 * -401 another program kept the keyboard (nothing was sent).
 * Reads copy answer data out only for pieces answered with 1; the rest of the buffer is untouched.
 * An answer too short to carry the data a read asked for gives -2, as no fitting answer would.
 * Transfers are cut into 56-byte pieces, one transaction each; the first failing piece ends the
 * transfer with its result (pieces already sent stay sent).
 *
 * Each command holds the keyboard's lock (DeviceLock) for its run, so that its pieces go out together;
 * an operation of several commands holds it around all of them.
 */
class DeviceCommands {
public:
    explicit DeviceCommands(DeviceLink& link);

    /// The lock of the link the commands go out on.
    KeyboardLock& Lock();

    /// `CMD_BEGIN`: opens a write sequence (and the lighting read).
    int Begin();
    /// `CMD_END`: closes it; waits 10 ms before sending.
    int End();

    /// `CMD_READ_DEVICE_INFO`: the 44-byte `DeviceInfoBlock`.
    int ReadDeviceInfo(std::span<std::uint8_t, DEVICE_INFO_BYTES> block);
    /// `CMD_WRITE_DEVICE_INFO`.
    int WriteDeviceInfo(std::span<const std::uint8_t, DEVICE_INFO_BYTES> block);

    /// `CMD_READ_LIGHTING`: asks for `length` bytes at `address`; all 56 payload bytes are copied.
    int ReadLighting(std::span<std::uint8_t, PIECE_BYTES> out, std::uint8_t length, std::uint16_t address);
    /// `CMD_WRITE_LIGHTING`: `data` (at most 56 bytes; longer is not sent and gives 0) at `address`.
    int WriteLighting(std::span<const std::uint8_t> data, std::uint16_t address);

    /// `CMD_READ_KEYMAP`: the key matrix of profile 0..2.
    int ReadKeymap(std::span<std::uint8_t, KEY_MATRIX_BYTES> buffer, int profile);
    /// `CMD_WRITE_KEYMAP`: the key matrix of profile 0..2.
    int WriteKeymap(std::span<const std::uint8_t, KEY_MATRIX_BYTES> matrix, int profile);

    /// `CMD_READ_KEYMAP` of a part of profile 0..2's key matrix: `buffer.size()` bytes from `offset`,
    /// in the pieces a whole read cuts when `offset` is a multiple of 56; a part past the matrix gives -201.
    int ReadKeymapAt(std::span<std::uint8_t> buffer, int profile, std::size_t offset);
    /// `CMD_WRITE_KEYMAP` of a part of profile 0..2's key matrix, as ReadKeymapAt() reads one.
    int WriteKeymapAt(std::span<const std::uint8_t> data, int profile, std::size_t offset);

    /// `CMD_READ_MACROS`: `buffer.size()` bytes from the start of the macro area (0 bytes: 1 at once).
    int ReadMacros(std::span<std::uint8_t> buffer);
    /// `CMD_WRITE_MACROS`: `data` to the start of the macro area (0 bytes: 1 at once).
    int WriteMacros(std::span<const std::uint8_t> data);
    /// `CMD_READ_MACROS` / `CMD_WRITE_MACROS` from `offset` of the macro area on.
    int ReadMacrosAt(std::span<std::uint8_t> buffer, std::size_t offset);
    int WriteMacrosAt(std::span<const std::uint8_t> data, std::size_t offset);

    /// `CMD_READ_DEFAULT_KEYMAP`: the factory key matrix.
    int ReadDefaultKeymap(std::span<std::uint8_t, KEY_MATRIX_BYTES> buffer);

    /**
     * `CMD_WRITE_KEY_COLOURS`: `data` (at most 56 bytes; longer is not sent and gives 0) at
     * 512 x `profile` + 3 x `keyIndex`. `profile` is the lighting panel's `currentProfile`.
     */
    int WriteKeyColours(std::span<const std::uint8_t> data, int keyIndex, int profile);

private:
    /// Runs `command` holding the keyboard's lock; RESULT_DEVICE_BUSY without it.
    template <typename Command>
    int Locked(Command command);
    int Single(std::uint8_t command, std::uint8_t dataLength, std::uint16_t address,
               std::span<const std::uint8_t> payload, std::span<std::uint8_t> out);
    int ReadPieces(std::uint8_t command, std::uint16_t base, std::span<std::uint8_t> buffer);
    int WritePieces(std::uint8_t command, std::uint16_t base, std::span<const std::uint8_t> data);

    DeviceLink& link;
};

} // namespace quorvel

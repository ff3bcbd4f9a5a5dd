/*
 * Turns each keyboard command into request reports and checks their answers. Single() does one
 * exchange; ReadPieces() and WritePieces() repeat it for longer transfers and stop at the first
 * failure. Locked() holds the keyboard's lock around a whole command, which keeps its pieces
 * together. The four functions ending in At run without taking the lock, so a caller that needs
 * their pieces kept together holds Lock() around them.
 */
#include "device/device_commands.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "device/device_link.h"
#include "device/device_lock.h"

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds END_PAUSE{10};

bool ProfileInRange(int profile) {
    return profile >= 0 && profile < PROFILE_SLOT_COUNT;
}

// The matrices of the profiles lie end to end, so profile 2 starts at twice KEY_MATRIX_BYTES. The
// profile must have passed ProfileInRange() first, as a negative one would wrap in the cast.
uint16_t KeymapBase(int profile) {
    return static_cast<uint16_t>(KEY_MATRIX_BYTES * static_cast<std::size_t>(profile));
}

} // namespace

DeviceCommands::DeviceCommands(DeviceLink& link)
    : link(link) {}

KeyboardLock& DeviceCommands::Lock() {
    return link.Lock();
}

template <typename Command>
int DeviceCommands::Locked(Command command) {
    // Held until the command has returned. Without the lock the command is not run at all, so
    // nothing is sent.
    const DeviceLock keyboard(link.Lock());
    return keyboard ? command() : RESULT_DEVICE_BUSY;
}

int DeviceCommands::Single(std::uint8_t command, std::uint8_t dataLength, std::uint16_t address,
                           std::span<const std::uint8_t> payload, std::span<std::uint8_t> out) {
    const DeviceReport request = BuildRequest(command, dataLength, address, payload);
    DeviceReport answer{};
    std::size_t received = 0;
    // The link reports a refusal as RESULT_DONE and leaves the status byte in the answer, so
    // CommandResult() needs both to find the final result.
    const int result = CommandResult(link.TransactReport(request, answer, received), answer);
    // Writes pass an empty `out`, so `wanted` is 0 and the answer need only reach the payload
    // offset. A 44-byte read needs 44 bytes beyond that offset.
    const std::size_t wanted = std::min(out.size(), PIECE_BYTES);
    if (result == RESULT_DONE && received < REPORT_PAYLOAD_OFFSET + wanted) {
        // An answer that ends before the data asked for carries no data: zeros are not the keyboard's.
        return RESULT_NO_ANSWER;
    }
    // This is the one place where `out` is written, so a failed exchange leaves the caller's bytes
    // as they were.
    if (result == RESULT_DONE) {
        std::copy_n(answer.begin() + REPORT_PAYLOAD_OFFSET, wanted, out.begin());
    }
    return result;
}

int DeviceCommands::Begin() {
    return Locked([&] { return Single(CMD_BEGIN, 0, 0, {}, {}); });
}

int DeviceCommands::End() {
    // The pause is spent holding the lock, so no other user of that lock can send between the
    // pause and CMD_END.
    return Locked([&] {
        // The keyboard needs a moment after the last write before it closes the sequence.
        std::this_thread::sleep_for(END_PAUSE);
        return Single(CMD_END, 0, 0, {}, {});
    });
}

int DeviceCommands::ReadDeviceInfo(std::span<std::uint8_t, DEVICE_INFO_BYTES> block) {
    return Locked([&] { return Single(CMD_READ_DEVICE_INFO, DEVICE_INFO_BYTES, 0, {}, block); });
}

int DeviceCommands::WriteDeviceInfo(std::span<const std::uint8_t, DEVICE_INFO_BYTES> block) {
    return Locked([&] { return Single(CMD_WRITE_DEVICE_INFO, DEVICE_INFO_BYTES, 0, block, {}); });
}

int DeviceCommands::ReadLighting(std::span<std::uint8_t, PIECE_BYTES> out, std::uint8_t length, std::uint16_t address) {
    // `length` goes into the request only. `out` is 56 bytes long, so Single() expects a full
    // payload even when fewer bytes are asked for.
    return Locked([&] { return Single(CMD_READ_LIGHTING, length, address, {}, out); });
}

int DeviceCommands::WriteLighting(std::span<const std::uint8_t> data, std::uint16_t address) {
    // Must come before the cast to one byte: a size of 300 would otherwise be sent as a length of
    // 44.
    if (data.size() > PIECE_BYTES) {
        return RESULT_NO_DEVICE;
    }
    return Locked(
        [&] { return Single(CMD_WRITE_LIGHTING, static_cast<std::uint8_t>(data.size()), address, data, {}); });
}

int DeviceCommands::ReadPieces(std::uint8_t command, std::uint16_t base, std::span<std::uint8_t> buffer) {
    const std::size_t total = buffer.size();
    // 130 bytes go as pieces of 56, 56 and 18 at offsets 0, 56 and 112. An empty buffer causes no
    // exchange and gives RESULT_DONE.
    for (std::size_t offset = 0; offset < total; offset += PIECE_BYTES) {
        const std::size_t piece = std::min(PIECE_BYTES, total - offset);
        // Addresses are 16 bits wide, so base plus offset has to stay below 65536 or the address
        // wraps.
        const auto address = static_cast<std::uint16_t>(base + offset);
        const int result =
            Single(command, static_cast<std::uint8_t>(piece), address, {}, buffer.subspan(offset, piece));
        if (result != RESULT_DONE) {
            return result;
        }
    }
    return RESULT_DONE;
}

int DeviceCommands::WritePieces(std::uint8_t command, std::uint16_t base, std::span<const std::uint8_t> data) {
    const std::size_t total = data.size();
    // Cut exactly as in ReadPieces(), so reading the same range back uses the same addresses and
    // lengths.
    for (std::size_t offset = 0; offset < total; offset += PIECE_BYTES) {
        const std::size_t piece = std::min(PIECE_BYTES, total - offset);
        const auto address = static_cast<std::uint16_t>(base + offset);
        const int result = Single(command, static_cast<std::uint8_t>(piece), address, data.subspan(offset, piece), {});
        if (result != RESULT_DONE) {
            return result;
        }
    }
    return RESULT_DONE;
}

int DeviceCommands::ReadKeymap(std::span<std::uint8_t, KEY_MATRIX_BYTES> buffer, int profile) {
    if (!ProfileInRange(profile)) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    return Locked([&] { return ReadPieces(CMD_READ_KEYMAP, KeymapBase(profile), buffer); });
}

int DeviceCommands::WriteKeymap(std::span<const std::uint8_t, KEY_MATRIX_BYTES> matrix, int profile) {
    if (!ProfileInRange(profile)) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    return Locked([&] { return WritePieces(CMD_WRITE_KEYMAP, KeymapBase(profile), matrix); });
}

int DeviceCommands::ReadKeymapAt(std::span<std::uint8_t> buffer, int profile, std::size_t offset) {
    // `offset` is tested before it is subtracted, because the subtraction is unsigned and would
    // wrap for a larger one. An empty part right at the end of the matrix passes.
    if (!ProfileInRange(profile) || offset > KEY_MATRIX_BYTES || buffer.size() > KEY_MATRIX_BYTES - offset) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    return ReadPieces(CMD_READ_KEYMAP, static_cast<std::uint16_t>(KeymapBase(profile) + offset), buffer);
}

int DeviceCommands::WriteKeymapAt(std::span<const std::uint8_t> data, int profile, std::size_t offset) {
    if (!ProfileInRange(profile) || offset > KEY_MATRIX_BYTES || data.size() > KEY_MATRIX_BYTES - offset) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    // The pieces are counted from `offset`: with 56 the first piece sent is the second one of a
    // whole write.
    return WritePieces(CMD_WRITE_KEYMAP, static_cast<std::uint16_t>(KeymapBase(profile) + offset), data);
}

int DeviceCommands::ReadMacros(std::span<std::uint8_t> buffer) {
    // Decided before the lock is asked for, so an empty transfer succeeds even while another
    // program has the keyboard.
    if (buffer.empty()) {
        return RESULT_DONE;
    }
    return Locked([&] { return ReadPieces(CMD_READ_MACROS, 0, buffer); });
}

int DeviceCommands::WriteMacros(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return RESULT_DONE;
    }
    return Locked([&] { return WritePieces(CMD_WRITE_MACROS, 0, data); });
}

int DeviceCommands::ReadMacrosAt(std::span<std::uint8_t> buffer, std::size_t offset) {
    // The offset is narrowed to a 16-bit address without a range check, so the caller keeps offset
    // plus size within the macro area.
    return ReadPieces(CMD_READ_MACROS, static_cast<std::uint16_t>(offset), buffer);
}

int DeviceCommands::WriteMacrosAt(std::span<const std::uint8_t> data, std::size_t offset) {
    return WritePieces(CMD_WRITE_MACROS, static_cast<std::uint16_t>(offset), data);
}

int DeviceCommands::ReadDefaultKeymap(std::span<std::uint8_t, KEY_MATRIX_BYTES> buffer) {
    return Locked([&] { return ReadPieces(CMD_READ_DEFAULT_KEYMAP, 0, buffer); });
}

int DeviceCommands::WriteKeyColours(std::span<const std::uint8_t> data, int keyIndex, int profile) {
    if (data.size() > PIECE_BYTES) {
        return RESULT_NO_DEVICE;
    }
    // Profile 1 and key 10 give 512 + 30 = 542, at three bytes per key.
    const auto address = static_cast<std::uint16_t>(KEY_COLOUR_AREA_BYTES * profile + 3 * keyIndex);
    return Locked(
        [&] { return Single(CMD_WRITE_KEY_COLOURS, static_cast<std::uint8_t>(data.size()), address, data, {}); });
}

} // namespace quorvel

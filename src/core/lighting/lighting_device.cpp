/*
 * Carries out lighting reads and writes with the keyboard locked and the commands framed by
 * Begin() and End(). WriteLightingBytes() checks its items and passes them to SendInBracket(),
 * which takes the lock and calls back for each write. Loading runs its own bracket, since it reads
 * the information block before Begin() under the same lock and keeps a result for each profile.
 */
#include "lighting/lighting_device.h"

#include <algorithm>

#include "device/device_commands.h"
#include "device/device_lock.h"

namespace quorvel {

namespace {

std::uint16_t RecordAddress(int profile) {
    return static_cast<std::uint16_t>(LIGHTING_BLOCK_BYTES * static_cast<std::size_t>(profile));
}

} // namespace

int SendInBracket(DeviceCommands& device, std::size_t count, const std::function<int(std::size_t)>& write) {
    const DeviceLock keyboard(&device);
    if (!keyboard) {
        return RESULT_DEVICE_BUSY;
    }
    int result = device.Begin();
    // A failed Begin() keeps the loop from starting and a failed write stops it, yet End() is
    // still sent in both cases.
    for (std::size_t i = 0; i < count && result == RESULT_DONE; ++i) {
        result = write(i);
    }
    const int ended = device.End();
    // The earlier failure wins; the result of End() counts only when everything before it
    // succeeded.
    return result != RESULT_DONE ? result : ended;
}

int LoadLightingFromDevice(DeviceCommands* device, LightingRecords& records) {
    // Cleared before anything can fail, so a busy or failed load does not leave the modes of an
    // earlier one behind.
    records.supportedModes.fill(0);
    // The modes and the three records as one reading.
    const DeviceLock keyboard(device);
    if (!keyboard) {
        return LIGHTING_LOAD_BUSY;
    }
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    if (device == nullptr || device->ReadDeviceInfo(info) != RESULT_DONE) {
        return -1;
    }
    records.supportedModes = SupportedModesOf(info);

    records.beginResult = device->Begin();
    for (int profile = 0; profile < PROFILE_SLOT_COUNT; ++profile) {
        const auto p = static_cast<std::size_t>(profile);
        if (records.beginResult != RESULT_DONE) {
            // The failed Begin() is entered as the result of each profile, so no result of an
            // earlier load remains.
            records.readResults[p] = records.beginResult;
            continue;
        }
        std::array<std::uint8_t, PIECE_BYTES> answer{};
        records.readResults[p] = device->ReadLighting(answer, LIGHTING_READ_BYTES, RecordAddress(profile));
        // The read asks for 56 bytes, 14 more than a record, and only the first 42 are kept. After
        // a failed read the block keeps its former content.
        if (records.readResults[p] == RESULT_DONE) {
            std::copy_n(answer.begin(), LIGHTING_BLOCK_BYTES, records.blocks[p].begin());
        }
    }
    records.endResult = device->End();
    const bool allRead = std::all_of(records.readResults.begin(), records.readResults.end(),
                                     [](int result) { return result == RESULT_DONE; });
    return allRead && records.BracketResult() == RESULT_DONE ? 0 : LIGHTING_LOAD_INCOMPLETE;
}

int WriteLightingBytes(DeviceCommands* device, int profile, std::span<const LightingWrite> items) {
    if (profile < 0 || profile >= PROFILE_SLOT_COUNT) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    for (const LightingWrite& item : items) {
        // One byte at offset 41 still fits; two bytes there would run past the record. All items
        // are checked before anything is sent.
        if (item.bytes.empty() || item.offset + item.bytes.size() > LIGHTING_BLOCK_BYTES) {
            return RESULT_OUTSIDE_RECORD;
        }
    }
    if (items.empty()) {
        return RESULT_DONE;
    }
    if (device == nullptr) {
        return RESULT_NO_DEVICE;
    }
    return SendInBracket(*device, items.size(), [&](std::size_t i) {
        // Offset 5 of profile 1 is written at 42 + 5 = 47.
        return device->WriteLighting(items[i].bytes,
                                     static_cast<std::uint16_t>(RecordAddress(profile) + items[i].offset));
    });
}

// Covers 35 of the record's 42 bytes; bytes 35 to 41 stay as the keyboard has them.
int WriteDefaultLighting(DeviceCommands* device, int profile) {
    const auto record = DefaultLightingRecord();
    const LightingWrite item{0, std::vector<std::uint8_t>(record.begin(), record.end())};
    return WriteLightingBytes(device, profile, std::span(&item, 1));
}

} // namespace quorvel

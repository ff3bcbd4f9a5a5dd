#include "lighting/lighting_device.h"

#include <algorithm>

#include "device/device_commands.h"

namespace quorvel {

namespace {

std::uint16_t RecordAddress(int profile) {
    return static_cast<std::uint16_t>(LIGHTING_BLOCK_BYTES * static_cast<std::size_t>(profile));
}

} // namespace

int LoadLightingFromDevice(DeviceCommands* device, LightingRecords& records) {
    records.supportedModes.fill(0);
    std::array<std::uint8_t, DEVICE_INFO_BYTES> info{};
    if (device == nullptr || device->ReadDeviceInfo(info) != RESULT_DONE) {
        return -1;
    }
    records.supportedModes = SupportedModesOf(info);

    device->Begin();
    for (int profile = 0; profile < PROFILE_SLOT_COUNT; ++profile) {
        std::array<std::uint8_t, PIECE_BYTES> answer{};
        const auto p = static_cast<std::size_t>(profile);
        records.readResults[p] = device->ReadLighting(answer, LIGHTING_READ_BYTES, RecordAddress(profile));
        if (records.readResults[p] == RESULT_DONE) {
            std::copy_n(answer.begin(), LIGHTING_BLOCK_BYTES, records.blocks[p].begin());
        }
    }
    device->End();
    return 0;
}

int WriteLightingBytes(DeviceCommands* device, int profile, std::span<const LightingWrite> items) {
    if (profile < 0 || profile >= PROFILE_SLOT_COUNT) {
        return RESULT_SLOT_OUT_OF_RANGE;
    }
    for (const LightingWrite& item : items) {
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
    int first = device->Begin();
    for (const LightingWrite& item : items) {
        KeepFirstFailure(
            first, device->WriteLighting(item.bytes, static_cast<std::uint16_t>(RecordAddress(profile) + item.offset)));
    }
    KeepFirstFailure(first, device->End());
    return first;
}

int WriteDefaultLighting(DeviceCommands* device, int profile) {
    const auto record = DefaultLightingRecord();
    const LightingWrite item{0, std::vector<std::uint8_t>(record.begin(), record.end())};
    return WriteLightingBytes(device, profile, std::span(&item, 1));
}

} // namespace quorvel

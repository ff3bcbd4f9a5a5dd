/*
 * Turns raw keyboard bytes into values the program uses: a profile's record into LightingSettings,
 * and the information block into its mode slots. ModeTable then drops the empty slots, so list
 * indexes run without gaps. For the other direction it builds the default record and tells which
 * modes are known and which send the multicolour flag.
 */
#include "lighting/lighting_block.h"

#include <algorithm>

namespace quorvel {

LightingSettings UnpackLightingBlock(std::span<const std::uint8_t, LIGHTING_BLOCK_BYTES> block) {
    LightingSettings settings;
    settings.mode = block[LIGHT_MODE_OFFSET];
    settings.brightness = block[LIGHT_BRIGHTNESS_OFFSET];
    settings.speed = block[LIGHT_SPEED_OFFSET];
    settings.direction = block[LIGHT_DIRECTION_OFFSET];
    settings.multicolour = block[LIGHT_MULTICOLOUR_OFFSET] != 0;
    settings.effectColour =
        ColourFromRgb(block[LIGHT_COLOUR_OFFSET], block[LIGHT_COLOUR_OFFSET + 1], block[LIGHT_COLOUR_OFFSET + 2]);
    // A stored 200 reads as 3. Mode, brightness, speed and choice colour are passed on as stored,
    // so callers may see values above their maximum.
    settings.reportRate = std::min<int>(block[LIGHT_REPORT_RATE_OFFSET], REPORT_RATE_MAX);
    settings.choiceColour = block[LIGHT_CHOICE_COLOUR_OFFSET];
    return settings;
}

SupportedModes SupportedModesOf(std::span<const std::uint8_t, DEVICE_INFO_BYTES> deviceInfo) {
    SupportedModes modes{};
    std::copy_n(deviceInfo.begin() + SUPPORTED_MODES_OFFSET, SUPPORTED_MODE_SLOTS, modes.begin());
    return modes;
}

bool KnownLightingMode(int mode) {
    // Mode 19 lies in the gap and counts as unknown.
    return (mode >= 1 && mode <= 18) || mode == USER_LIGHTING_MODE;
}

bool ModeSendsMulticolour(int mode) {
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 7:
    case 8:
    case 9:
    case 13:
    case 14:
    case 15:
        return true;
    default:
        return false;
    }
}

std::array<std::uint8_t, DEFAULT_LIGHTING_BYTES> DefaultLightingRecord() {
    // Bytes not set below stay 0, among them the report rate at 15 and the choice colour at 17, so
    // writing this record resets those too.
    std::array<std::uint8_t, DEFAULT_LIGHTING_BYTES> record{};
    record[LIGHT_MODE_OFFSET] = 1;
    record[LIGHT_BRIGHTNESS_OFFSET] = 4;
    record[LIGHT_SPEED_OFFSET] = 2;
    record[LIGHT_DIRECTION_OFFSET] = DIRECTION_SECOND;
    // The keyboard's own default record carries 255 here; any non-zero value reads as multicolour.
    record[LIGHT_MULTICOLOUR_OFFSET] = 255;
    record[LIGHT_COLOUR_OFFSET] = 255;
    record[LIGHT_COLOUR_OFFSET + 1] = 255;
    record[LIGHT_COLOUR_OFFSET + 2] = 255;
    return record;
}

ModeTable::ModeTable(const SupportedModes& modes) {
    for (const std::uint8_t mode : modes) {
        if (mode != 0) {
            // Slots 1, 0, 5 become 1, 5 with a count of 2. `listed` has as many slots as the
            // input, so `count` cannot run past it.
            listed[static_cast<std::size_t>(count++)] = mode;
        }
    }
}

int ModeTable::IndexOfMode(int mode) const {
    if (mode == 0) {
        return -1;
    }
    // Stops at `count`, as the slots behind it are only zeros. If a mode is listed twice, the
    // first index wins.
    for (int k = 0; k < count; ++k) {
        if (listed[static_cast<std::size_t>(k)] == mode) {
            return k;
        }
    }
    return -1;
}

int ModeTable::ModeAtIndex(int index) const {
    if (index < 0 || index >= count) {
        return 0;
    }
    return listed[static_cast<std::size_t>(index)];
}

} // namespace quorvel

/*
 * Keeps the edited profile's lighting in two forms: the unpacked `settings` that the controls
 * change, and the raw record in `records`. A load fills both. A control function then updates
 * `settings` and returns the matching writes, but neither sends them nor touches the record; the
 * caller passes them to SendLightingWrites(), which does both.
 */
#include "lighting/lighting_panel_state.h"

#include <algorithm>

#include "lighting/light_switch.h"
#include "lighting/lighting_modes.h"

namespace quorvel {

int LoadLightingPanelState(DeviceCommands* device, const LightSwitchSetting& lightSwitchSetting, LightSwitchLoad how,
                           LightingPanelState& state) {
    const int result = LoadLightingFromDevice(device, state.records);
    // Done before the early return, so that the effect list follows supportedModes even when the
    // load stops there.
    state.modeTable = ModeTable(state.records.supportedModes);
    // An incomplete load goes on, because the edited profile's own record may still have been
    // read; its entry in readResults decides that below.
    if (result == -1 || result == LIGHTING_LOAD_BUSY) {
        return result;
    }
    // A record that could not be read holds only what an earlier load gave: the panel keeps its values.
    if (state.currentProfile >= 0 && state.currentProfile < PROFILE_SLOT_COUNT &&
        state.records.readResults[static_cast<std::size_t>(state.currentProfile)] == RESULT_DONE) {
        // If only record 1 failed, profile 0 gets fresh settings while profile 1 keeps its old
        // ones, and both loads return LIGHTING_LOAD_INCOMPLETE.
        state.settings = UnpackLightingBlock(state.records.blocks[static_cast<std::size_t>(state.currentProfile)]);
    }
    const bool on = lightSwitchSetting.IsOn();
    // With the switch on in the panel and off in the file, Exactly turns it off and SwitchOnOnly
    // leaves it on.
    state.lightSwitch = how == LightSwitchLoad::Exactly ? on : (state.lightSwitch || on);
    return result;
}

std::vector<LightingWrite> SelectEffect(LightingPanelState& state, int mode) {
    std::vector<LightingWrite> writes = ModeSelectionWrites(mode, state.settings.multicolour);
    // An empty list means an unknown mode. Choosing the current mode again still yields writes and
    // restarts the preview at its next tick.
    if (!writes.empty()) {
        state.settings.mode = mode;
        state.previewStarted = false;
    }
    return writes;
}

std::optional<LightingWrite> MoveBrightnessSlider(LightingPanelState& state, int position) {
    const int brightness = std::clamp(position, 0, int{BRIGHTNESS_MAX});
    if (brightness == state.settings.brightness) {
        return std::nullopt;
    }
    state.settings.brightness = brightness;
    return FieldWrite(LIGHT_BRIGHTNESS_OFFSET, LightingByte(brightness));
}

std::optional<LightingWrite> MoveSpeedSlider(LightingPanelState& state, int position) {
    const int speed = SpeedOfSliderPosition(position);
    // Speeds are compared, not positions: position 1 means speed 3, so nothing is written if the
    // speed is already 3.
    if (speed == state.settings.speed) {
        return std::nullopt;
    }
    state.settings.speed = speed;
    return FieldWrite(LIGHT_SPEED_OFFSET, LightingByte(speed));
}

LightingWrite ChooseDirection(LightingPanelState& state, int direction) {
    state.settings.direction = direction == DIRECTION_FIRST ? DIRECTION_FIRST : DIRECTION_SECOND;
    return FieldWrite(LIGHT_DIRECTION_OFFSET, LightingByte(state.settings.direction));
}

std::vector<LightingWrite> PickEffectColour(LightingPanelState& state, std::uint32_t colour) {
    state.settings.multicolour = false;
    // The flag above must match the 0 that EffectColourWrites() puts in its first write, or state
    // and record would disagree.
    state.settings.effectColour = colour & 0xFFFFFFu;
    return EffectColourWrites(state.settings.effectColour);
}

LightingWrite ToggleMulticolour(LightingPanelState& state) {
    state.settings.multicolour = !state.settings.multicolour;
    return FieldWrite(LIGHT_MULTICOLOUR_OFFSET, state.settings.multicolour ? 1 : 0);
}

LightingWrite ChooseColourChoice(LightingPanelState& state, int choice) {
    state.settings.choiceColour = std::clamp(choice, 0, int{CHOICE_COLOUR_MAX});
    return FieldWrite(LIGHT_CHOICE_COLOUR_OFFSET, LightingByte(state.settings.choiceColour));
}

LightingWrite ChooseReportRate(LightingPanelState& state, int reportRate) {
    // Clamping has to precede LightingByte(), whose cast would turn -1 into 255.
    state.settings.reportRate = std::clamp(reportRate, 0, int{REPORT_RATE_MAX});
    return FieldWrite(LIGHT_REPORT_RATE_OFFSET, LightingByte(state.settings.reportRate));
}

LightingSettings DefaultLightingSettings() {
    LightingBlock block{};
    const auto record = DefaultLightingRecord();
    std::copy(record.begin(), record.end(), block.begin());
    return UnpackLightingBlock(block);
}

namespace {

// The edited profile's record as the state keeps it; none for a profile outside the keyboard's.
LightingBlock* EditedRecord(LightingPanelState& state) {
    // Tested before the cast below, since -1 as std::size_t would index far outside the array.
    if (state.currentProfile < 0 || state.currentProfile >= PROFILE_SLOT_COUNT) {
        return nullptr;
    }
    return &state.records.blocks[static_cast<std::size_t>(state.currentProfile)];
}

} // namespace

int SendLightingWrites(DeviceCommands* device, LightingPanelState& state, std::span<const LightingWrite> writes) {
    const int result = WriteLightingBytes(device, state.currentProfile, writes);
    if (LightingBlock* record = EditedRecord(state)) {
        for (const LightingWrite& write : writes) {
            // The sum is a std::size_t and cannot wrap at 255: three bytes at offset 41 end at 44,
            // past the 42-byte record, and are not copied.
            if (write.offset + write.bytes.size() <= record->size()) {
                std::copy(write.bytes.begin(), write.bytes.end(), record->begin() + write.offset);
            }
        }
    }
    return result;
}

int SendDefaultLighting(DeviceCommands* device, LightingPanelState& state) {
    const int result = WriteDefaultLighting(device, state.currentProfile);
    if (LightingBlock* record = EditedRecord(state)) {
        const auto defaults = DefaultLightingRecord();
        // Copied whatever the result was. `settings` are not changed here;
        // DefaultLightingSettings() supplies the matching values.
        std::copy(defaults.begin(), defaults.end(), record->begin());
    }
    return result;
}

} // namespace quorvel

#pragma once

// The lighting panel's working copy of the edited profile's lighting (`LightingPanelState`) and what
// each of its controls changes in it: every change returns the byte writes for WriteLightingBytes()
// at the state's `currentProfile`, so the panel only moves widgets and sends.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lighting/lighting_block.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_writes.h"

namespace quorvel {

class DeviceCommands;
class LightSwitchSetting;

struct LightingPanelState {
    /// The supported modes and the three records as last read.
    LightingRecords records;
    /// The effect list's modes in the keyboard's order, rebuilt at each load.
    ModeTable modeTable;
    /// The profile whose record the panel edits (0..2).
    int currentProfile = 0;
    /// `mode`, `brightness`, `speed`, `direction`, `multicolour`, `effectColour`, `reportRate`,
    /// `choiceColour` of the edited record.
    LightingSettings settings;
    bool lightSwitch = false;
    /// Cleared by every effect change, set by the first preview tick after it.
    bool previewStarted = false;
};

/// How a load takes the light switch from the settings file: at the arrival of a keyboard it becomes
/// exactly what the file says; otherwise the file can only switch it on.
enum class LightSwitchLoad { SwitchOnOnly, Exactly };

/**
 * `LoadLightingFromDevice` for the panel: the information block and the three records are read
 * (LoadLightingFromDevice()), the mode table rebuilt, the record of `currentProfile` unpacked into
 * `settings` (when that record was read: otherwise `settings` stay as they were) and the light switch
 * taken from `lightSwitchSetting`.
 * @return 0; -1 when the information block cannot be read: the mode list is then empty and every
 *         other value is kept; LIGHTING_LOAD_BUSY likewise when another program kept the keyboard;
 *         LIGHTING_LOAD_INCOMPLETE when a record or the read bracket failed
 */
int LoadLightingPanelState(DeviceCommands* device, const LightSwitchSetting& lightSwitchSetting, LightSwitchLoad how,
                           LightingPanelState& state);

/**
 * `OnEffectSelChange` for a mode of the list: the mode byte and, for the modes with a multicolour
 * variant, the multicolour flag. A mode the program does not know leaves the previous mode in force
 * and sends nothing.
 */
std::vector<LightingWrite> SelectEffect(LightingPanelState& state, int mode);

/// `OnSliderMoved` for the brightness slider at `position`: the write when the brightness changes.
std::optional<LightingWrite> MoveBrightnessSlider(LightingPanelState& state, int position);
/// `OnSliderMoved` for the speed slider at `position` (speed 4 - position): the write when the
/// speed changes.
std::optional<LightingWrite> MoveSpeedSlider(LightingPanelState& state, int position);

/// `OnDirectionLeft` (DIRECTION_FIRST) / `OnDirectionRight` (DIRECTION_SECOND): written even when
/// unchanged.
LightingWrite ChooseDirection(LightingPanelState& state, int direction);

/// `OnEffectColour`: multicolour off, then the colour (0x00BBGGRR).
std::vector<LightingWrite> PickEffectColour(LightingPanelState& state, std::uint32_t colour);

/// `OnMulticolourToggle`: the flipped flag.
LightingWrite ToggleMulticolour(LightingPanelState& state);

/// `OnChoiceColour`: choice 0..3 (red, yellow, green, blue).
LightingWrite ChooseColourChoice(LightingPanelState& state, int choice);

/// `OnReportRate`: report rate 0..3.
LightingWrite ChooseReportRate(LightingPanelState& state, int reportRate);

/// The settings `RestoreLightingDefaults` shows (those of DefaultLightingRecord()).
LightingSettings DefaultLightingSettings();

/**
 * Sends a control's writes to the edited profile (WriteLightingBytes() at `currentProfile`) and
 * writes them into the state's copy of that profile's record too, which so stays what the keyboard
 * is meant to hold: the panel shows the new value whatever the keyboard answers, and an undo gives
 * back the record as it was.
 * @return as WriteLightingBytes()
 */
int SendLightingWrites(DeviceCommands* device, LightingPanelState& state, std::span<const LightingWrite> writes);

/// The keyboard's part of `RestoreLightingDefaults` for the edited profile (WriteDefaultLighting()),
/// with the state's copy of the record.
int SendDefaultLighting(DeviceCommands* device, LightingPanelState& state);

} // namespace quorvel

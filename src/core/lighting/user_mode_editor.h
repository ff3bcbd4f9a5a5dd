#pragma once

// The user lighting modes of the profile being edited: loading one into the key colours, choosing,
// renaming, the two tools and painting keys. Each change is saved to the profile's user-mode file and
// sent to the keyboard at once. The lighting panel drives it from its controls and the command-line
// tool chooses a user mode through it, so both do the same.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/device_report.h"
#include "lighting/key_colour_table.h"
#include "lighting/user_mode_file.h"
#include "platform/app_paths.h"

namespace quorvel {

class DeviceCommands;
class ProfileStrings;

/// The user mode being edited and its tools (`UserModeState`). Colours are 0x00BBGGRR.
struct UserModeState {
    /// 0..9
    int userMode = 0;
    /// TOOL_PAINT or TOOL_BASE
    int tool = TOOL_PAINT;
    std::uint32_t paintColour = 0;
    std::uint32_t baseColour = 0;

    bool operator==(const UserModeState&) const = default;
};

/// How a user-mode operation ended.
enum class UserModeStatus {
    /// Saved and, where the operation sends something, sent.
    Done,
    /// Nothing to do: nothing was written or sent.
    Unchanged,
    /// Not possible now (no user mode loaded, a user mode, tool or key outside its range): nothing
    /// was written or sent.
    Refused,
    /// Carried out, but a write of the user-mode file or the keyboard failed (see the result).
    Failed,
};

struct UserModeResult {
    UserModeStatus status = UserModeStatus::Done;
    /// False when a write of the user-mode file failed.
    bool saved = true;
    /// 1 when everything sent was taken (or nothing was sent), else the first failing command result.
    int keyboardResult = RESULT_DONE;

    bool operator==(const UserModeResult&) const = default;
};

class UserModeEditor {
public:
    /// `strings` must outlive the editor; `device` may be null (no keyboard: sends fail with 0).
    UserModeEditor(ProfileStrings& strings, const AppPaths& paths, DeviceCommands* device);

    /// The profile whose user mode is loaded; -1 before the first load.
    int Profile() const { return profile; }
    const UserModeState& State() const { return state; }
    /// The key colours as loaded and painted (the keyboard's copy).
    const KeyColourTable& Colours() const { return colours; }

    /// The names of a profile's ten user modes (what `FillUserModeCombo` lists).
    std::array<std::string, USER_MODE_COUNT> ModeNames(int profile) const;

    /**
     * `LoadUserMode`: reads the selected user mode of `profile` from its file into the state, and its
     * keys' colours and `followsBase` flags (the 104 key buttons, Fn and the G keys' shared entry)
     * into the key colours; then `SendKeyColours` for the profile.
     */
    UserModeResult LoadUserMode(int profile);

    /// `OnUserModeSelChange`: makes `userMode` the selected one in the loaded profile's file, loads it
    /// and sends its colours. The chosen mode is loaded even when the file cannot record the choice.
    UserModeResult SelectUserMode(int userMode);
    /// The same for any profile, loaded or not (what choosing a user mode from the command line does).
    UserModeResult SelectUserMode(int forProfile, int userMode);

    /// `OnUserModeRename`: the selected user mode's name (cut to USER_MODE_NAME_MAX_CHARS
    /// characters). Returns Failed when the name cannot be stored (for example a line break).
    UserModeResult RenameUserMode(std::string_view name);

    /// `OnPaintColour`: the paint colour, saved with the tools (`SaveUserModeTools`).
    UserModeResult SetPaintColour(std::uint32_t colour);

    /**
     * `OnBaseColour`: a colour equal to the base colour changes nothing (Unchanged). Otherwise the
     * base colour is saved with the tools, every key that follows the base colour takes it (saved
     * with its flag set), and the profile's key colours are sent.
     */
    UserModeResult SetBaseColour(std::uint32_t colour);

    /// `OnToolPaint` / `OnToolBase`: TOOL_PAINT or TOOL_BASE, saved with the tools.
    UserModeResult SetTool(int tool);

    /**
     * `PaintKey` for a key's entry (LedIndexOfControl() of the clicked button): tool 0 gives it the
     * paint colour and clears its `followsBase`, tool 1 the base colour and sets it; the colour is
     * sent as one 3-byte write and the entry saved (`SaveKeyColour`). The caller makes sure the
     * effect is the user mode (20) first.
     */
    UserModeResult PaintKey(int ledIndex);

    /**
     * The user-mode half of `RestoreLightingDefaults`: the template replaces the profile's file, then
     * its selected user mode is loaded and sent. When the template cannot be copied the file is left
     * as it was (and still loaded); the result is then Failed with `saved` false.
     */
    UserModeResult RestoreTemplate(int forProfile);

    /**
     * After the profile's file was put back as it stood earlier (an undo): loads its selected user mode
     * again and sends only what the keyboard holds otherwise. The entries whose colour changed go as one
     * 3-byte write each in one bracket, as painting sends them; more than a chunk's worth
     * (KEY_COLOUR_CHUNK_ENTRIES) go as the whole profile, as choosing a user mode sends it. No change:
     * nothing is sent.
     */
    UserModeResult ReloadUserMode(int forProfile);

private:
    UserModeFile File(int forProfile) const;
    UserModeResult Load(int forProfile, int userMode, bool saved);
    bool Loaded() const { return profile >= 0; }
    bool SaveTools();

    ProfileStrings& strings;
    const AppPaths paths;
    DeviceCommands* device;
    int profile = -1;
    UserModeState state;
    KeyColourTable colours;
};

} // namespace quorvel

#pragma once

// What the window's edits change, each part captured whole, so that an undo gives it back exactly:
// the WorkingSet, the lighting record of the profile the lighting panel edits, the user modes of the
// profile whose user mode is loaded, and the profile files the profile manager lists. Parts that did
// not change between two captures share one copy.

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lighting/led_index.h"
#include "lighting/lighting_block.h"
#include "lighting/user_mode_editor.h"
#include "lighting/user_mode_file.h"
#include "macros/macro_record.h"
#include "model/key_text_table.h"
#include "model/profile_image.h"

namespace quorvel {

struct CoreContext;
struct LightingPanelState;
class SettingsStore;

/// Where the edit history finds what it keeps. A null member is a part it neither keeps nor gives back.
struct UndoTargets {
    /// The WorkingSet (under `workingLock`), the keyboard and the per-user folder.
    CoreContext* core = nullptr;
    /// The lighting panel's state: its edited profile's record and settings.
    LightingPanelState* lighting = nullptr;
    /// The user mode being edited; its profile's file is kept whole.
    UserModeEditor* userModes = nullptr;
    /// The settings that hold the profile manager's list of files.
    SettingsStore* settings = nullptr;
};

/// The parts of what the history keeps, as bits of UndoParts.
enum class UndoPart : unsigned {
    Working = 1,
    Lighting = 2,
    UserModes = 4,
    ProfileFiles = 8,
};
using UndoParts = unsigned;
inline constexpr UndoParts ALL_UNDO_PARTS = 15;

constexpr UndoParts PartBit(UndoPart part) {
    return static_cast<UndoParts>(part);
}

/// The WorkingSet as it stood. Copies are never changed, so snapshots share them.
struct WorkingSetCopy {
    /// Null: no configuration was loaded.
    std::shared_ptr<const ProfileImage> image;
    std::shared_ptr<const std::vector<MacroRecord>> macros;
    std::shared_ptr<const KeyTextTable> texts;
};

/// The lighting panel's edited profile: its record as the keyboard is meant to hold it, and the
/// settings the panel shows.
struct LightingCopy {
    int profile = 0;
    LightingBlock block{};
    LightingSettings settings;

    bool operator==(const LightingCopy&) const = default;
};

/// The user modes of one profile: its file byte for byte (which an undo puts back) and what the
/// program showed of it (which names the step).
struct UserModeCopy {
    int profile = 0;
    /// Null: there was no file.
    std::shared_ptr<const std::string> file;
    UserModeState state;
    std::array<KeyColourEntry, LED_ENTRY_COUNT> keys{};
    std::array<std::string, USER_MODE_COUNT> names;
};

/// Each part that was captured.
struct UndoSnapshot {
    std::optional<WorkingSetCopy> working;
    std::optional<LightingCopy> lighting;
    std::optional<UserModeCopy> userModes;
    std::optional<std::vector<std::filesystem::path>> profileFiles;
};

/**
 * Captures `parts` of the targets (a part without its target, or a user mode not loaded yet, stays
 * empty). A part equal to that of `previous` takes `previous`'s copies, so that an unchanged part
 * costs no memory.
 */
UndoSnapshot CaptureSnapshot(const UndoTargets& targets, UndoParts parts, const UndoSnapshot* previous = nullptr);

/// The parts whose contents differ between `a` and `b`, among `parts`; a part captured in only one of
/// them differs.
UndoParts DifferingParts(const UndoSnapshot& a, const UndoSnapshot& b, UndoParts parts = ALL_UNDO_PARTS);

/// Keeps of `snapshot` only `parts`.
UndoSnapshot OnlyParts(const UndoSnapshot& snapshot, UndoParts parts);

/// The parts `snapshot` holds.
UndoParts PartsOf(const UndoSnapshot& snapshot);

/// Takes the parts `from` holds into `into`, replacing what `into` had of them.
void MergeParts(UndoSnapshot& into, const UndoSnapshot& from);

/// The bytes the snapshot's copies take (shared copies counted in full).
std::size_t SnapshotBytes(const UndoSnapshot& snapshot);

/// How giving a snapshot back went.
struct RestoreResult {
    /// The parts that were given back.
    UndoParts restored = 0;
    /// 1 when everything sent to the keyboard was taken (or nothing was sent), else the first failure.
    int keyboardResult = 1;
    /// False when a file (the user modes, the settings) could not be written back.
    bool saved = true;
};

/**
 * Gives every part of `snapshot` back to the targets, as its controls would have made it:
 *
 * - the WorkingSet, under `workingLock`, copied whole (nothing is sent: Apply does that);
 * - the lighting record, sent at once: the fields that differ from what the keyboard holds now, each
 *   at its offset in one bracket, or the whole default-sized record when bytes that no control writes
 *   differ (as Default wrote them); the state's record and, for the profile it shows, its settings;
 * - the user modes: the file put back (removed when there was none), the selected user mode loaded
 *   and the changed key colours sent (UserModeEditor::ReloadUserMode());
 * - the profile files' list, written to the settings.
 */
RestoreResult RestoreSnapshot(const UndoTargets& targets, const UndoSnapshot& snapshot);

} // namespace quorvel

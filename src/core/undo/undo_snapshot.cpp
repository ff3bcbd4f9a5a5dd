/*
 * Copies the parts of the program that an edit can change, compares such copies and gives them
 * back. CaptureSnapshot takes the parts asked for and reuses shared copies of the previous
 * snapshot where the contents agree; DifferingParts tells which parts a step changed, and
 * OnlyParts and MergeParts split and join snapshots by part. RestoreSnapshot carries a snapshot
 * back into the live state, the keyboard and the files. The working set is read and written under
 * `workingLock`. Shared copies are const, so a restore copies out of them and later edits cannot
 * reach the history.
 */
#include "undo/undo_snapshot.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <utility>

#include "lighting/lighting_device.h"
#include "lighting/lighting_panel_state.h"
#include "model/context.h"
#include "platform/atomic_file.h"
#include "platform/profile_strings.h"
#include "profiles/profile_file_list.h"

namespace quorvel {

namespace {

// Every byte range of a lighting record that a control of the panel writes, as (offset, length).
constexpr std::array<std::pair<std::size_t, std::size_t>, 8> CONTROL_FIELDS = {{
    {LIGHT_MODE_OFFSET, 1},
    {LIGHT_BRIGHTNESS_OFFSET, 1},
    {LIGHT_SPEED_OFFSET, 1},
    {LIGHT_DIRECTION_OFFSET, 1},
    {LIGHT_MULTICOLOUR_OFFSET, 1},
    {LIGHT_COLOUR_OFFSET, 3},
    {LIGHT_REPORT_RATE_OFFSET, 1},
    {LIGHT_CHOICE_COLOUR_OFFSET, 1},
}};

// The second image is a plain pointer so that the live image, which is not held by a shared
// pointer, can be compared too. Two nulls are equal, one null is not, and the same address saves
// comparing the bytes.
bool SameImage(const std::shared_ptr<const ProfileImage>& a, const ProfileImage* b) {
    if (a.get() == nullptr || b == nullptr) {
        return a.get() == nullptr && b == nullptr;
    }
    return a.get() == b || std::equal(a->Bytes().begin(), a->Bytes().end(), b->Bytes().begin());
}

bool SameTexts(const KeyTextTable& a, const KeyTextTable& b) {
    if (&a == &b) {
        return true;
    }
    // A differing total settles it without walking through all the slots; equal totals prove
    // nothing, so the texts are then compared one by one.
    if (a.Total() != b.Total()) {
        return false;
    }
    for (unsigned slot = 0; slot < KeyTextTable::SLOTS; ++slot) {
        if (a.Text(slot) != b.Text(slot)) {
            return false;
        }
    }
    return true;
}

// Pointers are compared before contents: captures that share a copy cost one comparison, and two
// nulls count as equal.
bool SameWorking(const WorkingSetCopy& a, const WorkingSetCopy& b) {
    return SameImage(a.image, b.image.get()) &&
           (a.macros == b.macros || (a.macros && b.macros && *a.macros == *b.macros)) &&
           (a.texts == b.texts || (a.texts && b.texts && SameTexts(*a.texts, *b.texts)));
}

bool SameFile(const std::shared_ptr<const std::string>& a, const std::shared_ptr<const std::string>& b) {
    return a == b || (a && b && *a == *b);
}

// The file's bytes count as well as what the program shows, so a change visible only in the file
// still makes the part differ, and an undo can put it back.
bool SameUserModes(const UserModeCopy& a, const UserModeCopy& b) {
    return a.profile == b.profile && SameFile(a.file, b.file) && a.state == b.state && a.keys == b.keys &&
           a.names == b.names;
}

// A part missing on both sides is the same, on one side only it differs. The comparison is passed
// in because these parts hold shared pointers, whose own == compares addresses and would call
// equal contents in two copies different.
template <typename T, typename Same>
bool SamePart(const std::optional<T>& a, const std::optional<T>& b, Same same) {
    if (!a || !b) {
        return !a && !b;
    }
    return same(*a, *b);
}

WorkingSetCopy CaptureWorking(CoreContext& core, const WorkingSetCopy* previous) {
    // Held for the whole capture, so that image, macros and texts belong to the same moment.
    std::lock_guard working(core.workingLock);
    const WorkingSet& set = core.working;
    WorkingSetCopy copy;
    // Each of the three is shared or copied on its own: after a macro edit only the macro list is
    // new, while image and texts stay shared. With no image loaded, the copy's image stays null.
    if (previous != nullptr && SameImage(previous->image, set.image.get())) {
        copy.image = previous->image;
    } else if (set.image) {
        copy.image = std::make_shared<const ProfileImage>(*set.image);
    }
    if (previous != nullptr && previous->macros && *previous->macros == set.macros) {
        copy.macros = previous->macros;
    } else {
        // An empty list is still captured as a list, so `macros` is never null in a copy made
        // here.
        copy.macros = std::make_shared<const std::vector<MacroRecord>>(set.macros);
    }
    if (previous != nullptr && previous->texts && SameTexts(*previous->texts, set.texts)) {
        copy.texts = previous->texts;
    } else {
        copy.texts = std::make_shared<const KeyTextTable>(set.texts);
    }
    return copy;
}

LightingCopy CaptureLighting(const LightingPanelState& state) {
    LightingCopy copy;
    copy.profile = state.currentProfile;
    // A profile out of range leaves the block zeroed instead of reading past the records;
    // RestoreSnapshot skips such a copy.
    if (copy.profile >= 0 && copy.profile < PROFILE_SLOT_COUNT) {
        copy.block = state.records.blocks[static_cast<std::size_t>(copy.profile)];
    }
    copy.settings = state.settings;
    return copy;
}

// The whole file, or null when there is none (or it cannot be read: it then reads as its defaults).
std::shared_ptr<const std::string> ReadUserModeFileCopy(const std::filesystem::path& path) {
    std::error_code error;
    // With the error code given, a path that cannot be looked up reads as no file instead of
    // throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    std::string bytes;
    std::array<char, 4096> chunk{};
    // The count read decides, not the stream's state: a short last read marks the stream as failed
    // but still delivers bytes. A file of 5000 bytes gives 4096, then 904, then 0, which ends the
    // loop.
    while (bytes.size() <= ProfileStrings::MAX_FILE_BYTES && in.read(chunk.data(), chunk.size()).gcount() > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    return std::make_shared<const std::string>(std::move(bytes));
}

std::optional<UserModeCopy> CaptureUserModes(const UserModeEditor& editor, const AppPaths& paths,
                                             const UserModeCopy* previous) {
    const int profile = editor.Profile();
    // No valid profile means no user mode is loaded, so the part stays absent, which differs from
    // a loaded one without a file.
    if (profile < 0 || profile >= PROFILE_SLOT_COUNT) {
        return std::nullopt;
    }
    UserModeCopy copy;
    copy.profile = profile;
    copy.file = ReadUserModeFileCopy(UserModeFilePath(paths, profile));
    // The file has to be read before it can be compared; when equal, the fresh bytes are dropped
    // and the older copy is shared.
    if (previous != nullptr && SameFile(previous->file, copy.file)) {
        copy.file = previous->file;
    }
    copy.state = editor.State();
    // The colour is kept along with whether the key follows the base colour, so a key painted in
    // exactly the base colour is told apart from one that follows it.
    for (int ledIndex = 0; ledIndex < LED_ENTRY_COUNT; ++ledIndex) {
        copy.keys[static_cast<std::size_t>(ledIndex)] = {editor.Colours().Colour(profile, ledIndex),
                                                         editor.Colours().FollowsBase(profile, ledIndex)};
    }
    copy.names = editor.ModeNames(profile);
    return copy;
}

bool PutUserModeFileBack(const std::filesystem::path& path, const std::shared_ptr<const std::string>& bytes) {
    // Null stands for no file, so an existing one is removed. Removing a file that is already gone
    // reports no error and counts as success.
    if (!bytes) {
        std::error_code error;
        std::filesystem::remove(path, error);
        return !error;
    }
    AtomicFileWriter writer(path);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    // Each step runs only if the one before returned 1, so Commit is never reached after a failed
    // Open or Write.
    return writer.Open() == 1 && writer.Write(std::span<const std::uint8_t>(data, bytes->size())) == 1 &&
           writer.Commit() == 1;
}

// The writes that bring the keyboard's record from `now` to `wanted`, as the controls send them.
std::vector<LightingWrite> LightingWritesBetween(const LightingBlock& now, const LightingBlock& wanted) {
    // Marks the bytes that belong to a control; the second loop looks at the others.
    std::array<bool, LIGHTING_BLOCK_BYTES> control{};
    std::vector<LightingWrite> writes;
    for (const auto& [offset, length] : CONTROL_FIELDS) {
        std::fill_n(control.begin() + static_cast<std::ptrdiff_t>(offset), length, true);
        // A field is sent whole when any byte of it differs: one changed byte of the three in the
        // colour sends all three.
        if (!std::equal(now.begin() + static_cast<std::ptrdiff_t>(offset),
                        now.begin() + static_cast<std::ptrdiff_t>(offset + length),
                        wanted.begin() + static_cast<std::ptrdiff_t>(offset))) {
            writes.push_back(
                {static_cast<std::uint8_t>(offset),
                 std::vector<std::uint8_t>(wanted.begin() + static_cast<std::ptrdiff_t>(offset),
                                           wanted.begin() + static_cast<std::ptrdiff_t>(offset + length))});
        }
    }
    // Bytes no control writes differ only where Default wrote its whole record: so is it written back.
    std::size_t lastOther = 0;
    for (std::size_t i = 0; i < LIGHTING_BLOCK_BYTES; ++i) {
        if (!control[i] && now[i] != wanted[i]) {
            lastOther = i + 1;
        }
    }
    if (lastOther == 0) {
        return writes;
    }
    // One write from offset 0 takes the place of the writes gathered above. It covers at least
    // DEFAULT_LIGHTING_BYTES, and more when a differing byte lies beyond them.
    const std::size_t length = std::max(lastOther, DEFAULT_LIGHTING_BYTES);
    return {{0, std::vector<std::uint8_t>(wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(length))}};
}

// Keeps the first result that is not RESULT_DONE: of done, failed, done in turn, the failure
// remains, so a later success cannot hide it.
int FirstFailure(int sofar, int result) {
    return sofar != RESULT_DONE ? sofar : result;
}

} // namespace

UndoSnapshot CaptureSnapshot(const UndoTargets& targets, UndoParts parts, const UndoSnapshot* previous) {
    UndoSnapshot snapshot;
    const auto wanted = [parts](UndoPart part) { return (parts & PartBit(part)) != 0; };
    if (wanted(UndoPart::Working) && targets.core != nullptr) {
        snapshot.working =
            CaptureWorking(*targets.core, previous != nullptr && previous->working ? &*previous->working : nullptr);
    }
    if (wanted(UndoPart::Lighting) && targets.lighting != nullptr) {
        snapshot.lighting = CaptureLighting(*targets.lighting);
    }
    // The core is needed too, since its paths tell where the user mode file lies.
    if (wanted(UndoPart::UserModes) && targets.userModes != nullptr && targets.core != nullptr) {
        snapshot.userModes =
            CaptureUserModes(*targets.userModes, targets.core->paths,
                             previous != nullptr && previous->userModes ? &*previous->userModes : nullptr);
    }
    if (wanted(UndoPart::ProfileFiles) && targets.settings != nullptr) {
        snapshot.profileFiles = ReadProfileFileList(*targets.settings);
    }
    return snapshot;
}

UndoParts DifferingParts(const UndoSnapshot& a, const UndoSnapshot& b, UndoParts parts) {
    UndoParts differing = 0;
    if (!SamePart(a.working, b.working, SameWorking)) {
        differing |= PartBit(UndoPart::Working);
    }
    // Lighting and the file list compare by value, and an empty optional differs from a filled
    // one. The working set and the user modes hold shared pointers and need SamePart.
    if (a.lighting != b.lighting) {
        differing |= PartBit(UndoPart::Lighting);
    }
    if (!SamePart(a.userModes, b.userModes, SameUserModes)) {
        differing |= PartBit(UndoPart::UserModes);
    }
    if (a.profileFiles != b.profileFiles) {
        differing |= PartBit(UndoPart::ProfileFiles);
    }
    return differing & parts;
}

// Copying the working set's part copies only shared pointers, so splitting a snapshot duplicates
// no image, macros or texts.
UndoSnapshot OnlyParts(const UndoSnapshot& snapshot, UndoParts parts) {
    UndoSnapshot kept;
    if ((parts & PartBit(UndoPart::Working)) != 0) {
        kept.working = snapshot.working;
    }
    if ((parts & PartBit(UndoPart::Lighting)) != 0) {
        kept.lighting = snapshot.lighting;
    }
    if ((parts & PartBit(UndoPart::UserModes)) != 0) {
        kept.userModes = snapshot.userModes;
    }
    if ((parts & PartBit(UndoPart::ProfileFiles)) != 0) {
        kept.profileFiles = snapshot.profileFiles;
    }
    return kept;
}

// A part counts as held even when its copy records that nothing was there, such as a working set
// with a null image.
UndoParts PartsOf(const UndoSnapshot& snapshot) {
    return (snapshot.working ? PartBit(UndoPart::Working) : 0) | (snapshot.lighting ? PartBit(UndoPart::Lighting) : 0) |
           (snapshot.userModes ? PartBit(UndoPart::UserModes) : 0) |
           (snapshot.profileFiles ? PartBit(UndoPart::ProfileFiles) : 0);
}

// A part is replaced as a whole, never field by field: a working set with a null image clears the
// image `into` had.
void MergeParts(UndoSnapshot& into, const UndoSnapshot& from) {
    if (from.working) {
        into.working = from.working;
    }
    if (from.lighting) {
        into.lighting = from.lighting;
    }
    if (from.userModes) {
        into.userModes = from.userModes;
    }
    if (from.profileFiles) {
        into.profileFiles = from.profileFiles;
    }
}

std::size_t SnapshotBytes(const UndoSnapshot& snapshot) {
    // The lighting copy is counted by the struct's own size; what follows adds the contents held
    // through pointers, strings and the list.
    std::size_t bytes = sizeof(UndoSnapshot);
    if (snapshot.working) {
        const WorkingSetCopy& working = *snapshot.working;
        bytes += working.image ? PROFILE_IMAGE_BYTES : 0;
        bytes += working.macros ? working.macros->size() * MACRO_RECORD_BYTES : 0;
        // The table's slots, and its characters as if no storage were shared with another copy.
        bytes += working.texts ? KeyTextTable::SLOTS * 3 * sizeof(void*) + 2 * working.texts->StoredChars() : 0;
    }
    if (snapshot.userModes) {
        bytes += snapshot.userModes->file ? snapshot.userModes->file->size() : 0;
        for (const std::string& name : snapshot.userModes->names) {
            bytes += name.size();
        }
    }
    if (snapshot.profileFiles) {
        for (const std::filesystem::path& file : *snapshot.profileFiles) {
            bytes += sizeof(file) + file.native().size();
        }
    }
    return bytes;
}

// The parts are given back independently, so a failure in one does not stop the next. `restored`
// tells which were handled, while `keyboardResult` and `saved` tell whether the keyboard and the
// files took them.
RestoreResult RestoreSnapshot(const UndoTargets& targets, const UndoSnapshot& snapshot) {
    RestoreResult result;
    if (snapshot.working && targets.core != nullptr) {
        const WorkingSetCopy& copy = *snapshot.working;
        // Released at the end of this block, before anything is sent to the keyboard or written to
        // a file.
        std::lock_guard working(targets.core->workingLock);
        WorkingSet& set = targets.core->working;
        // An image that exists is overwritten in place and keeps its address; a new one is made
        // only when none was loaded.
        if (!copy.image) {
            set.image.reset();
        } else if (set.image) {
            *set.image = *copy.image;
        } else {
            set.image = std::make_unique<ProfileImage>(*copy.image);
        }
        // Copied, not moved, because other snapshots may share the same list.
        set.macros = copy.macros ? *copy.macros : std::vector<MacroRecord>{};
        set.texts = copy.texts ? *copy.texts : KeyTextTable{};
        result.restored |= PartBit(UndoPart::Working);
    }
    if (snapshot.lighting && targets.lighting != nullptr && snapshot.lighting->profile >= 0 &&
        snapshot.lighting->profile < PROFILE_SLOT_COUNT) {
        const LightingCopy& copy = *snapshot.lighting;
        LightingPanelState& state = *targets.lighting;
        LightingBlock& record = state.records.blocks[static_cast<std::size_t>(copy.profile)];
        // Worked out before `record` is overwritten below: afterwards both sides would be equal
        // and nothing would be sent.
        const std::vector<LightingWrite> writes = LightingWritesBetween(record, copy.block);
        DeviceCommands* device = targets.core != nullptr ? targets.core->device : nullptr;
        result.keyboardResult = FirstFailure(result.keyboardResult, WriteLightingBytes(device, copy.profile, writes));
        record = copy.block;
        // The panel may show another profile by now. Its settings then belong to that profile and
        // are left alone, and only the stored record changes.
        if (state.currentProfile == copy.profile) {
            state.settings = copy.settings;
            state.previewStarted = false;
        }
        result.restored |= PartBit(UndoPart::Lighting);
    }
    if (snapshot.userModes && targets.userModes != nullptr && targets.core != nullptr) {
        const UserModeCopy& copy = *snapshot.userModes;
        // The file has to be in place before the reload, which loads the user mode from it.
        const bool written = PutUserModeFileBack(UserModeFilePath(targets.core->paths, copy.profile), copy.file);
        result.saved = result.saved && written;
        const UserModeResult reloaded = targets.userModes->ReloadUserMode(copy.profile);
        result.keyboardResult = FirstFailure(result.keyboardResult, reloaded.keyboardResult);
        result.restored |= PartBit(UndoPart::UserModes);
    }
    if (snapshot.profileFiles && targets.settings != nullptr) {
        // The write stands on the left of && so that it runs even when the user mode file could
        // not be saved; the other way round it would be skipped.
        result.saved = WriteProfileFileList(*targets.settings, *snapshot.profileFiles) && result.saved;
        result.restored |= PartBit(UndoPart::ProfileFiles);
    }
    return result;
}

} // namespace quorvel

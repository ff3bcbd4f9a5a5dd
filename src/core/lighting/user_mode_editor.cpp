/*
 * Edits the user mode of one profile at a time and keeps the state and key colours held in memory
 * in step with the profile's file and the keyboard. A load copies the file's values into memory
 * and then sends the colours; an edit changes memory first or alongside, then the file, and the
 * keyboard when key colours are involved. The edits that name no profile work on the one last
 * loaded and are refused before any load. A failed write or send does not stop the remaining steps
 * or undo earlier ones; both results are folded into the returned outcome.
 */
#include "lighting/user_mode_editor.h"

#include <utility>
#include <vector>

#include "lighting/key_colour_writes.h"
#include "lighting/led_index.h"

namespace quorvel {

namespace {

// In both of these no write or send was tried, so `saved` and the keyboard result read as success
// and the status alone carries the answer.
constexpr UserModeResult REFUSED{UserModeStatus::Refused, true, RESULT_DONE};
constexpr UserModeResult UNCHANGED{UserModeStatus::Unchanged, true, RESULT_DONE};

// Done needs both halves, and the parts are returned too so that the caller can tell which one
// failed. The default suits operations that send nothing. Without a keyboard a send gives 0, so a
// good save then ends as Failed with `saved` true.
UserModeResult Outcome(bool saved, int keyboardResult = RESULT_DONE) {
    const bool done = saved && keyboardResult == RESULT_DONE;
    return {done ? UserModeStatus::Done : UserModeStatus::Failed, saved, keyboardResult};
}

/// Calls `visit(ledIndex)` for every entry a user mode keeps: the 104 key buttons, Fn, the G keys.
template <typename Visit>
void ForEachUserModeEntry(Visit visit) {
    for (const KeyLed& key : UserModeKeyLeds()) {
        visit(key.ledIndex);
    }
    visit(G_KEY_LED_INDEX);
}

} // namespace

UserModeEditor::UserModeEditor(ProfileStrings& strings, const AppPaths& paths, DeviceCommands* device)
    : strings(strings)
    , paths(paths)
    , device(device) {}

UserModeFile UserModeEditor::File(int forProfile) const {
    return UserModeFile(strings, UserModeFilePath(paths, forProfile));
}

std::array<std::string, USER_MODE_COUNT> UserModeEditor::ModeNames(int forProfile) const {
    const UserModeFile file = File(forProfile);
    std::array<std::string, USER_MODE_COUNT> names;
    for (int i = 0; i < USER_MODE_COUNT; ++i) {
        names[static_cast<std::size_t>(i)] = file.ModeName(i);
    }
    return names;
}

// Expects a profile and mode the caller has already checked. `saved` is the result of the write
// made just before, if there was one; it does not affect the load and only passes into the
// outcome.
UserModeResult UserModeEditor::Load(int forProfile, int userMode, bool saved) {
    const UserModeFile file = File(forProfile);
    const UserModeTools tools = file.Tools(userMode);
    profile = forProfile;
    // UserModeState holds the paint colour before the base colour and UserModeTools the reverse,
    // so an initialiser by position must follow the order of the struct it fills.
    state = {userMode, tools.tool, tools.paintColour, tools.baseColour};
    ForEachUserModeEntry([&](int ledIndex) {
        const KeyColourEntry entry = file.KeyEntry(userMode, ledIndex);
        colours.SetColour(profile, ledIndex, entry.colour);
        colours.SetFollowsBase(profile, ledIndex, entry.followsBase);
    });
    return Outcome(saved, SendKeyColours(device, colours, profile));
}

UserModeResult UserModeEditor::LoadUserMode(int forProfile) {
    if (forProfile < 0 || forProfile >= PROFILE_SLOT_COUNT) {
        return REFUSED;
    }
    return Load(forProfile, File(forProfile).PresentMode(), true);
}

UserModeResult UserModeEditor::SelectUserMode(int userMode) {
    if (!Loaded()) {
        return REFUSED;
    }
    return SelectUserMode(profile, userMode);
}

UserModeResult UserModeEditor::SelectUserMode(int forProfile, int userMode) {
    if (forProfile < 0 || forProfile >= PROFILE_SLOT_COUNT || userMode < 0 || userMode >= USER_MODE_COUNT) {
        return REFUSED;
    }
    // The mode is passed on to Load() instead of being read back from the file, which is why a
    // failed write cannot bring the old mode back.
    const bool saved = File(forProfile).WritePresentMode(userMode) == 1;
    return Load(forProfile, userMode, saved);
}

UserModeResult UserModeEditor::RenameUserMode(std::string_view name) {
    if (!Loaded()) {
        return REFUSED;
    }
    return Outcome(File(profile).WriteModeName(state.userMode, name) == 1);
}

// Writes the tool and both colours together from `state`, so a setter must store its new value
// there before calling this.
bool UserModeEditor::SaveTools() {
    return File(profile).WriteTools(state.userMode, {state.tool, state.baseColour, state.paintColour}) == 1;
}

UserModeResult UserModeEditor::SetPaintColour(std::uint32_t colour) {
    if (!Loaded()) {
        return REFUSED;
    }
    state.paintColour = colour;
    return Outcome(SaveTools());
}

UserModeResult UserModeEditor::SetTool(int tool) {
    if (!Loaded() || (tool != TOOL_PAINT && tool != TOOL_BASE)) {
        return REFUSED;
    }
    state.tool = tool;
    return Outcome(SaveTools());
}

UserModeResult UserModeEditor::SetBaseColour(std::uint32_t colour) {
    if (!Loaded()) {
        return REFUSED;
    }
    if (colour == state.baseColour) {
        return UNCHANGED;
    }
    state.baseColour = colour;
    const bool toolsSaved = SaveTools();
    std::vector<std::pair<int, KeyColourEntry>> recoloured;
    // The flag decides, not the colour: a key painted with the paint colour keeps it even when it
    // happens to equal the old base colour.
    ForEachUserModeEntry([&](int ledIndex) {
        if (colours.FollowsBase(profile, ledIndex)) {
            colours.SetColour(profile, ledIndex, colour);
            recoloured.emplace_back(ledIndex, KeyColourEntry{colour, true});
        }
    });
    // Without followers there is nothing to write, and that counts as saved.
    const bool keysSaved = recoloured.empty() || File(profile).WriteKeyEntries(state.userMode, recoloured) == 1;
    return Outcome(toolsSaved && keysSaved, SendKeyColours(device, colours, profile));
}

UserModeResult UserModeEditor::PaintKey(int ledIndex) {
    if (!Loaded() || !KeyColourTable::Inside(profile, ledIndex)) {
        return REFUSED;
    }
    const bool base = state.tool == TOOL_BASE;
    const std::uint32_t colour = base ? state.baseColour : state.paintColour;
    const int sent = SendKeyColour(device, profile, ledIndex, colour);
    colours.SetColour(profile, ledIndex, colour);
    // Painting with the base colour ties the key to later base colour changes, painting with the
    // paint colour releases it. With tool 1 and base colour 0x000000FF the saved value is
    // "255,0,0,1".
    colours.SetFollowsBase(profile, ledIndex, base);
    const bool saved = File(profile).WriteKeyEntry(state.userMode, ledIndex, {colour, base}) == 1;
    return Outcome(saved, sent);
}

UserModeResult UserModeEditor::ReloadUserMode(int forProfile) {
    if (forProfile < 0 || forProfile >= PROFILE_SLOT_COUNT) {
        return REFUSED;
    }
    // What the keyboard was last sent for the profile: the loaded colours, when it is loaded.
    const bool known = profile == forProfile;
    const KeyColourTable sent = colours;
    const UserModeFile file = File(forProfile);
    const int userMode = file.PresentMode();
    const UserModeTools tools = file.Tools(userMode);
    profile = forProfile;
    state = {userMode, tools.tool, tools.paintColour, tools.baseColour};
    std::vector<std::pair<int, std::uint32_t>> changed;
    ForEachUserModeEntry([&](int ledIndex) {
        const KeyColourEntry entry = file.KeyEntry(userMode, ledIndex);
        // Only a colour difference needs sending; a changed flag alone just goes into the table.
        // When another profile was loaded, the table says nothing about this one, so each entry
        // counts as changed.
        if (!known || sent.Colour(forProfile, ledIndex) != entry.colour) {
            changed.emplace_back(ledIndex, entry.colour);
        }
        colours.SetColour(profile, ledIndex, entry.colour);
        colours.SetFollowsBase(profile, ledIndex, entry.followsBase);
    });
    if (changed.size() > static_cast<std::size_t>(KEY_COLOUR_CHUNK_ENTRIES)) {
        return Outcome(true, SendKeyColours(device, colours, profile));
    }
    return Outcome(true, SendKeyColourEntries(device, profile, changed));
}

UserModeResult UserModeEditor::RestoreTemplate(int forProfile) {
    if (forProfile < 0 || forProfile >= PROFILE_SLOT_COUNT) {
        return REFUSED;
    }
    // The present mode is read after the copy, so a successful restore also brings in the mode
    // selected in the template.
    const bool saved = RestoreUserModeTemplate(paths, forProfile) == 1;
    return Load(forProfile, File(forProfile).PresentMode(), saved);
}

} // namespace quorvel

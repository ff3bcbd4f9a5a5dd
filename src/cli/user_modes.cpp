/*
 * Reads a slot's user modes for display and carries out the choice of one. ReadUserModes() fills a
 * UserModesView from the slot's file, and the JSON and text functions format that view without
 * going back to the file. ChooseUserMode() leaves the work to UserModeEditor and turns its result
 * into messages and an exit status. Both functions that work with the file make sure of the user
 * folder first.
 */
#include "user_modes.h"

#include <algorithm>

#include "exit_status.h"
#include "lighting/user_mode_editor.h"
#include "platform/app_paths.h"
#include "platform/profile_strings.h"
#include "session.h"

namespace quorvel::cli {

bool OffersUserModes(const SupportedModes& modes) {
    return std::find(modes.begin(), modes.end(), USER_LIGHTING_MODE) != modes.end();
}

UserModesView ReadUserModes(const AppPaths& paths, int slot) {
    EnsureUserFolder(paths);
    ProfileStrings strings;
    const UserModeFile file(strings, UserModeFilePath(paths, slot));
    UserModesView modes;
    modes.selected = file.PresentMode();
    for (int i = 0; i < USER_MODE_COUNT; ++i) {
        modes.names[static_cast<std::size_t>(i)] = file.ModeName(i);
    }
    return modes;
}

nlohmann::json UserModesJson(const UserModesView& modes) {
    return {{"selected", modes.selected}, {"names", modes.names}};
}

std::string UserModesLine(int slot, const UserModesView& modes) {
    std::string line = "Slot " + std::to_string(slot) + " user modes:";
    for (int i = 0; i < USER_MODE_COUNT; ++i) {
        // A space precedes the first entry and a comma the others. A `selected` outside
        // 0..USER_MODE_COUNT - 1 marks no entry.
        line += (i == 0 ? " " : ", ") + std::to_string(i) + " \"" + modes.names[static_cast<std::size_t>(i)] + "\"";
        if (i == modes.selected) {
            line += " (selected)";
        }
    }
    return line;
}

int ChooseUserMode(Session& session, int slot, int userMode, bool& coloursSent) {
    const AppPaths& paths = session.Context().paths;
    EnsureUserFolder(paths);
    ProfileStrings strings;
    UserModeEditor editor(strings, paths, session.Context().device);
    const UserModeResult result = editor.SelectUserMode(slot, userMode);
    // Set before either failure return, so a caller that gets STATUS_FAILED with `coloursSent`
    // true knows that only recording the choice failed.
    coloursSent = result.keyboardResult == RESULT_DONE;
    if (!coloursSent) {
        session.Error("the keyboard did not take the key colours of user mode " + std::to_string(userMode) +
                      " (result " + std::to_string(result.keyboardResult) + ")");
        return STATUS_FAILED;
    }
    if (!result.saved) {
        session.Error("the choice of user mode " + std::to_string(userMode) + " could not be recorded in " +
                      UserModeFilePath(paths, slot).string());
        return STATUS_FAILED;
    }
    return STATUS_DONE;
}

} // namespace quorvel::cli

#pragma once

// The user lighting modes of a slot on the command line: what `info` and `lighting` show of them, and
// choosing one with `lighting --user-mode`.

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "lighting/lighting_block.h"
#include "lighting/user_mode_file.h"

namespace quorvel {
struct AppPaths;
}

namespace quorvel::cli {

class Session;

/// A slot's user modes as the window's user mode list shows them.
struct UserModesView {
    int selected = 0;
    std::array<std::string, USER_MODE_COUNT> names;
};

/// Whether the keyboard offers the user modes at all (it lists mode 20).
bool OffersUserModes(const SupportedModes& modes);

/// Reads a slot's user modes from its file; the per-user folder is made first when it is missing, as
/// the window does at its start (it then starts from the skin's template).
UserModesView ReadUserModes(const AppPaths& paths, int slot);

/// {"selected": N, "names": ["...", ... ten names]}
nlohmann::json UserModesJson(const UserModesView& modes);

/// "Slot 1 user modes: 0 "User 1", 1 "User 2" (selected), ..."
std::string UserModesLine(int slot, const UserModesView& modes);

/**
 * Makes user mode `userMode` of `slot` the selected one in the slot's file and sends its key colours
 * to the slot's colour area, as choosing it in the window does. The lighting record's mode is left
 * to the caller. Failures are printed.
 * @param coloursSent set when the keyboard took the colours (then the mode may follow them)
 * @return STATUS_DONE, or STATUS_FAILED when the keyboard did not take the colours or the file could
 *         not record the choice
 */
int ChooseUserMode(Session& session, int slot, int userMode, bool& coloursSent);

} // namespace quorvel::cli

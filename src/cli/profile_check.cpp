/*
 * Runs the profile check and the read after it, and sees to it that a refusal comes with a
 * message.
 */
#include "profile_check.h"

#include "exit_status.h"
#include "profiles/profile_file.h"
#include "session.h"
#include "text/safe_format.h"

namespace quorvel::cli {

int CheckFile(Session& session, const std::filesystem::path& file) {
    // The count taken before the check tells afterwards whether the check itself has told the user
    // anything; only a silent refusal gets the general message, so none is reported twice.
    const int shownBefore = session.Prompts().Shown();
    const int result = CheckProfileFile(file, session.Texts(), session.Prompts());
    if (result == PROFILE_FILE_CANNOT_OPEN) {
        session.Error("the file " + file.string() + " cannot be opened");
    } else if (result <= 0 && session.Prompts().Shown() == shownBefore) {
        session.Prompts().Inform(FillString(session.Texts().Text("PROFILE_FORMAT_ERROR"), file.string()));
    }
    return result;
}

int LoadFile(Session& session, const std::filesystem::path& file, WorkingSet& into) {
    // CheckFile() has already given the reason here.
    if (CheckFile(session, file) <= 0) {
        return STATUS_BAD_INPUT;
    }
    switch (ReadProfile(file, into)) {
    case ProfileRead::Read:
        return STATUS_DONE;
    case ProfileRead::TextTooLong:
        session.Prompts().Inform(FillString(session.Texts().Text("PROFILE_TEXT_TOO_LONG"), file.string()));
        return STATUS_BAD_INPUT;
    // Leaves the switch for the damage message below.
    case ProfileRead::Failed:
        break;
    }
    session.Error("the file " + file.string() + " is damaged: its content cannot be read");
    return STATUS_BAD_INPUT;
}

} // namespace quorvel::cli

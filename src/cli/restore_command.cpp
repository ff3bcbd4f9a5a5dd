// quorvelctl restore FILE: a profile file to the keyboard, all three slots and the macros.

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "profile_check.h"
#include "profiles/profile_store.h"
#include "session.h"

namespace quorvel::cli {

namespace {

class RestoreCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "restore", "Send a profile file to the keyboard (all three slots and the macros) and keep it as the cache");
        sub->add_option("FILE", file, "The profile file (.ktp)")->required()->check(CLI::ExistingFile);
        return sub;
    }

    int Run(Session& session) override {
        // A file that fails the check is refused before the keyboard is reached at all.
        if (CheckFile(session, file) <= 0) {
            session.Tell("MAIN_PROMPT_INPORT");
            return STATUS_BAD_INPUT;
        }
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        if (const int status = session.ReadArrival(); status != STATUS_DONE) {
            return status;
        }
        switch (RestoreProfile(session.Context(), file)) {
        case RESTORE_DONE:
            return STATUS_DONE;
        case RESTORE_FILE_REFUSED:
            return STATUS_BAD_INPUT;
        default:
            session.Error("the configuration could not be sent to the keyboard");
            return STATUS_FAILED;
        }
    }

private:
    std::string file;
};

} // namespace

std::unique_ptr<Command> MakeRestoreCommand() {
    return std::make_unique<RestoreCommand>();
}

} // namespace quorvel::cli

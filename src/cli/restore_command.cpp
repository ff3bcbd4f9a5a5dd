// quorvelctl restore FILE: a profile file to the keyboard, all three slots and the macros.

#include <CLI/CLI.hpp>

#include <utility>

#include "command.h"
#include "exit_status.h"
#include "option_checks.h"
#include "profile_check.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"
#include "session.h"
#include "transfer_message.h"

namespace quorvel::cli {

namespace {

class RestoreCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "restore", "Send a profile file to the keyboard (all three slots and the macros) and keep it as the cache");
        sub->add_option("FILE", file, "The profile file (.ktp)")->required()->check(CLI::ExistingFile);
        sub->add_flag("--no-verify", noVerify, "Do not read back what was written to check that the keyboard holds it");
        return sub;
    }

    int Run(Session& session) override {
        // A file that fails the check, or cannot be read whole, is refused before the keyboard is
        // reached at all; the file is read once, and what was read is sent and cached.
        WorkingSet read;
        if (LoadFile(session, FullPath(file), read) != STATUS_DONE) {
            session.Tell("MAIN_PROMPT_INPORT");
            return STATUS_BAD_INPUT;
        }
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        if (const int status = session.ReadArrival(); status != STATUS_DONE) {
            return status;
        }
        if (int slot = 0; session.ActiveSlot(slot) != STATUS_DONE) {
            return STATUS_FAILED;
        }
        const TransferResult result = RestoreReadProfile(session.Context(), std::move(read), !noVerify);
        if (result.Ok()) {
            return STATUS_DONE;
        }
        if (result.step == TransferStep::ProfileFile) {
            return STATUS_BAD_INPUT;
        }
        session.Error("restore failed: " + TransferFailure(result, TransferDirection::ToKeyboard,
                                                           ProfileCachePath(session.Context().paths),
                                                           session.KeyboardCount() == 0, session.Texts()));
        return STATUS_FAILED;
    }

private:
    std::string file;
    bool noVerify = false;
};

} // namespace

std::unique_ptr<Command> MakeRestoreCommand() {
    return std::make_unique<RestoreCommand>();
}

} // namespace quorvel::cli

// quorvelctl dump FILE: the assigned keys, macros and texts of a profile file.

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "json_output.h"
#include "option_checks.h"
#include "profile_check.h"
#include "profile_dump.h"
#include "session.h"

namespace quorvel::cli {

namespace {

// Register only binds FILE to the member `file`; the parser fills it later, so the command must
// outlive the parsing and Run must come after it.
class DumpCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand("dump", "Print the assigned keys, macros and texts of a profile file");
        sub->add_option("FILE", file, "The profile file (.ktp)")->required()->check(CLI::ExistingFile);
        return sub;
    }

    int Run(Session& session) override {
        WorkingSet set;
        // A failed load ends the command with LoadFile's own status, before anything goes to the
        // session's output.
        if (const int status = LoadFile(session, FullPath(file), set); status != STATUS_DONE) {
            return status;
        }
        // Both forms are made from the same loaded set and the same texts.
        if (session.Json()) {
            PrintJson(session.Out(), ProfileJson(set, session.Texts()));
        } else {
            PrintProfile(set, session.Texts(), session.Out());
        }
        return STATUS_DONE;
    }

private:
    std::string file;
};

} // namespace

std::unique_ptr<Command> MakeDumpCommand() {
    return std::make_unique<DumpCommand>();
}

} // namespace quorvel::cli

// quorvelctl check FILE: whether a file is a profile file the program takes.

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "model/configuration_sets.h"
#include "option_checks.h"
#include "profile_check.h"
#include "session.h"

namespace quorvel::cli {

namespace {

class CheckCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand("check", "Check a profile file: exit status 0 valid, 2 invalid");
        sub->add_option("FILE", file, "The profile file (.ktp)")->required()->check(CLI::ExistingFile);
        return sub;
    }

    int Run(Session& session) override {
        // The header alone does not tell: a file is valid when dump and restore can read all of it.
        WorkingSet read;
        return LoadFile(session, FullPath(file), read);
    }

private:
    std::string file;
};

} // namespace

std::unique_ptr<Command> MakeCheckCommand() {
    return std::make_unique<CheckCommand>();
}

} // namespace quorvel::cli

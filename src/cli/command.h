#pragma once

// One subcommand of quorvelctl: it declares its arguments, then runs on a session once they parsed.

#include <memory>
#include <vector>

namespace CLI {
class App;
}

namespace quorvel::cli {

class Session;

class Command {
public:
    virtual ~Command() = default;

    /// Adds the subcommand with its arguments and their checks to `app`; returns it.
    virtual CLI::App* Register(CLI::App& app) = 0;

    /// Runs the command with the arguments parsed. Returns an exit status (exit_status.h).
    virtual int Run(Session& session) = 0;
};

std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeSlotCommand();
std::unique_ptr<Command> MakeExportCommand();
std::unique_ptr<Command> MakeRestoreCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeImportCommand();
std::unique_ptr<Command> MakeKeyCommand();
std::unique_ptr<Command> MakeLightingCommand();
std::unique_ptr<Command> MakePreviewCommand();

/// Every command, in the order the help lists them.
std::vector<std::unique_ptr<Command>> AllCommands();

} // namespace quorvel::cli

// quorvelctl: the keyboard's configuration from the command line, on the same core as the program.

#include <iostream>
#include <map>
#include <string>

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "session.h"
#include "version.h"

namespace quorvel::cli {

// The order here is the order in which the commands are registered, and so the one in which
// NoCommand() lists them. A new command has to be added here to be reachable.
std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(MakeInfoCommand());
    commands.push_back(MakeSlotCommand());
    commands.push_back(MakeExportCommand());
    commands.push_back(MakeRestoreCommand());
    commands.push_back(MakeCheckCommand());
    commands.push_back(MakeDumpCommand());
    commands.push_back(MakeImportCommand());
    commands.push_back(MakeKeyCommand());
    commands.push_back(MakeLightingCommand());
    commands.push_back(MakePreviewCommand());
    return commands;
}

namespace {

/// No command was recognised: says which word was taken for one, and which commands there are.
int NoCommand(const CLI::App& app) {
    // The first leftover argument without a leading dash is taken for the mistyped command:
    // "quorvelctl --foo lihgting" names "lihgting". If there is none, the message says that no
    // command was given.
    std::string unknown;
    for (const std::string& argument : app.remaining()) {
        if (!argument.starts_with("-")) {
            unknown = argument;
            break;
        }
    }
    std::string names;
    // With a filter that accepts everything, CLI11 returns all registered commands; without a
    // filter it would return only those found in the parse, which is none here.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    std::cerr << "quorvelctl: " << (unknown.empty() ? "no command given" : "unknown command \"" + unknown + "\"")
              << "; the commands are " << names << " (see --help)\n";
    return STATUS_BAD_INPUT;
}

// Registers the commands, parses the arguments and runs the one command that was named. The
// Session is made only after a good parse, so help, version and bad arguments never open one.
int Main(int argc, char** argv) {
    CLI::App app{"Sets up the Quorvel keyboard: profile slots, profile files and lighting.", "quorvelctl"};
    GlobalOptions options;
    CLI::Option* simulate =
        app.add_flag("--simulate", options.simulate, "Use the simulated keyboard (libDevBridgeSim.so)");
    CLI::Option* bridge = app.add_option("--bridge", options.bridge, "Use this device library instead");
    // Each option chooses the device library, so giving both is a parse error.
    simulate->excludes(bridge);
    app.add_flag("--json", options.json, "Print data as JSON");
    app.add_flag("-y,--yes", options.yes, "Answer Yes to the program's questions (default: No)");
    app.set_version_flag("--version", VersionString());
    app.require_subcommand(1);
    // The options above may also follow the command's name.
    app.fallthrough();
    app.footer("Exit status: 0 done, 1 keyboard or transfer failed, 2 bad arguments or an invalid file.");

    std::map<const CLI::App*, Command*> commands;
    // This vector owns the commands and must live through the parse and Run(), because CLI11
    // writes into their fields and the map holds plain pointers to them.
    const std::vector<std::unique_ptr<Command>> all = AllCommands();
    for (const std::unique_ptr<Command>& command : all) {
        commands[command->Register(app)] = command.get();
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A command's own missing option can raise RequiredError too. Only when no command was
        // recognised is the list of commands the right answer.
        if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && app.get_subcommands().empty()) {
            return NoCommand(app);
        }
        // Help and version end well; every other parse error is bad input, and nothing was sent.
        return app.exit(error) == 0 ? STATUS_DONE : STATUS_BAD_INPUT;
    }

    // The map is ordered by address, which does not matter: require_subcommand(1) lets a parse
    // succeed only with one command.
    for (const auto& [sub, command] : commands) {
        if (sub->parsed()) {
            Session session(options, std::cout, std::cerr);
            return command->Run(session);
        }
    }
    return STATUS_BAD_INPUT;
}

} // namespace

} // namespace quorvel::cli

int main(int argc, char** argv) {
    return quorvel::cli::Main(argc, argv);
}

// quorvelctl export FILE: the keyboard's configuration to a profile file.

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "option_checks.h"
#include "profiles/keyboard_export.h"
#include "session.h"
#include "transfer_message.h"

namespace quorvel::cli {

namespace {

// `file` is bound by reference in Register and filled during parsing, so this object has to stay
// alive until Run has used it.
class ExportCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand("export", "Write the keyboard's configuration to a profile file");
        sub->add_option("FILE", file, "The profile file to write (.ktp); an existing file is replaced")
            ->required()
            ->check(WritableFileCheck());
        return sub;
    }

    // Each step needs the one before to have succeeded, and the export starts only after all
    // three. Connect and ReadArrival pass their own status on.
    int Run(Session& session) override {
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        if (const int status = session.ReadArrival(); status != STATUS_DONE) {
            return status;
        }
        // The slot number itself is not used here; only whether it could be obtained matters. Any
        // failure ends as STATUS_FAILED, whatever status ActiveSlot gave.
        if (int slot = 0; session.ActiveSlot(slot) != STATUS_DONE) {
            return STATUS_FAILED;
        }
        const std::filesystem::path path = FullPath(file);
        const TransferResult result = ExportKeyboardToFile(session.Context(), path);
        if (!result.Ok()) {
            // The message is built after the transfer, so the keyboard count tells whether a
            // keyboard is still there at that point.
            session.Error("export failed: " + TransferFailure(result, TransferDirection::FromKeyboard, path,
                                                              session.KeyboardCount() == 0, session.Texts()));
            return STATUS_FAILED;
        }
        return STATUS_DONE;
    }

private:
    std::string file;
};

} // namespace

std::unique_ptr<Command> MakeExportCommand() {
    return std::make_unique<ExportCommand>();
}

} // namespace quorvel::cli

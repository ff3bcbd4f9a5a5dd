// quorvelctl slot [N]: prints the keyboard's active profile slot, or makes slot N the active one.

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "json_output.h"
#include "option_checks.h"
#include "profiles/active_slot.h"
#include "session.h"

namespace quorvel::cli {

namespace {

// CLI11 writes the typed number into `slot` while parsing, through the reference Register() hands
// it, and Run() reads it afterwards. Register() must therefore come first, and the object must
// stay alive and in place until Run() is over.
class SlotCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand("slot", "Print the active profile slot, or make slot N the active one");
        newSlot = sub->add_option("N", slot, "The slot to make active (0, 1 or 2)")
                      ->check(StrictIntegerCheck(0, PROFILE_SLOT_COUNT - 1));
        return sub;
    }

    int Run(Session& session) override {
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        CoreContext& context = session.Context();
        // Counting how often the option was given tells `slot 0` from plain `slot`; the value is 0
        // in both cases.
        if (newSlot->count() > 0) {
            if (const int result = SetActiveSlot(context, slot); result != RESULT_DONE) {
                session.Error("the keyboard did not take slot " + std::to_string(slot) + " (result " +
                              std::to_string(result) + ")");
                return STATUS_FAILED;
            }
        }
        // The slot is read even after setting it, so JSON shows what the session reports, not what
        // was typed. A failed read fails the command although the new slot was accepted.
        int active = 0;
        if (const int status = session.ActiveSlot(active); status != STATUS_DONE) {
            return status;
        }
        if (session.Json()) {
            PrintJson(session.Out(), {{"activeSlot", active}});
        } else if (newSlot->count() == 0) {
            session.Out() << active << '\n';
        }
        return STATUS_DONE;
    }

private:
    CLI::Option* newSlot = nullptr;
    int slot = 0;
};

} // namespace

std::unique_ptr<Command> MakeSlotCommand() {
    return std::make_unique<SlotCommand>();
}

} // namespace quorvel::cli

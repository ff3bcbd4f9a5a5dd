// quorvelctl lighting: prints the lighting record of a slot, or writes the options given to it in
// one write bracket.

#include <string>

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "json_output.h"
#include "lighting/lighting_device.h"
#include "lighting_output.h"
#include "option_checks.h"
#include "profiles/active_slot.h"
#include "session.h"
#include "user_modes.h"

namespace quorvel::cli {

namespace {

class LightingCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "lighting", "Print the lighting of a slot, or change it (all options given are written at once)");
        slotOption =
            sub->add_option("--slot", slot, "The slot (0, 1 or 2); default: the active slot")->check(CLI::Range(0, 2));
        modeOption =
            sub->add_option("--mode", mode, "The lighting effect (1..18, 20; see info)")->check(LightingModeCheck());
        brightnessOption =
            sub->add_option("--brightness", brightness, "Brightness 0..5")->check(CLI::Range(0, int{BRIGHTNESS_MAX}));
        speedOption = sub->add_option("--speed", speed, "Speed 0..4")->check(CLI::Range(0, int{SPEED_MAX}));
        directionOption = sub->add_option("--direction", direction, "Direction of the effect: left or right")
                              ->check(CLI::IsMember({"left", "right"}));
        colourOption = sub->add_option("--colour", colour, "Effect colour as RRGGBB (turns multicolour off)")
                           ->check(ColourCheck());
        multicolourOption =
            sub->add_option("--multicolour", multicolour, "Multicolour off (0) or on (1)")->check(CLI::Range(0, 1));
        reportRateOption = sub->add_option("--report-rate", reportRate, "USB report rate 0..3 (report1..report4)")
                               ->check(CLI::Range(0, int{REPORT_RATE_MAX}));
        userModeOption = sub->add_option("--user-mode", userMode,
                                         "Choose user mode 0..9 of the slot: sends its key colours and mode 20")
                             ->check(CLI::Range(0, USER_MODE_COUNT - 1));
        return sub;
    }

    int Run(Session& session) override {
        const LightingChange change = Change();
        if (userModeOption->count() > 0 && change.mode != USER_LIGHTING_MODE) {
            session.Error("--user-mode shows the user mode's colours in lighting mode 20; it cannot go with --mode " +
                          std::to_string(*change.mode));
            return STATUS_BAD_INPUT;
        }
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        CoreContext& context = session.Context();
        const int target = slotOption->count() > 0 ? slot : GetActiveSlot(context);
        if (target < 0 || target >= PROFILE_SLOT_COUNT) {
            session.Error("the keyboard's active slot could not be read");
            return STATUS_FAILED;
        }
        LightingRecords records;
        if (LoadLightingFromDevice(context.device, records) != 0) {
            session.Error("the keyboard's information block could not be read");
            return STATUS_FAILED;
        }
        const auto index = static_cast<std::size_t>(target);
        if (records.readResults[index] != RESULT_DONE) {
            session.Error("the lighting of slot " + std::to_string(target) + " could not be read (result " +
                          std::to_string(records.readResults[index]) + ")");
            return STATUS_FAILED;
        }
        const LightingSettings current = UnpackLightingBlock(records.blocks[index]);

        if (change.Empty()) {
            const bool userModes = OffersUserModes(records.supportedModes);
            if (session.Json()) {
                nlohmann::json lighting = LightingJson(target, current);
                if (userModes) {
                    lighting["userModes"] = UserModesJson(ReadUserModes(context.paths, target));
                }
                PrintJson(session.Out(), lighting);
            } else {
                session.Out() << LightingLine(target, current, session.Texts()) << '\n';
                if (userModes) {
                    session.Out() << UserModesLine(target, ReadUserModes(context.paths, target)) << '\n';
                }
            }
            return STATUS_DONE;
        }

        if (change.mode && ModeTable(records.supportedModes).IndexOfMode(*change.mode) < 0) {
            session.Error("this keyboard does not offer lighting mode " + std::to_string(*change.mode) +
                          " (see quorvelctl info)");
            return STATUS_BAD_INPUT;
        }
        int status = STATUS_DONE;
        if (userModeOption->count() > 0) {
            // The colours go first, so that the keyboard switches to the user mode with them in place.
            bool coloursSent = false;
            status = ChooseUserMode(session, target, userMode, coloursSent);
            if (!coloursSent) {
                return status;
            }
        }
        const int result = WriteLightingBytes(context.device, target, WritesForChange(change, current));
        if (result != RESULT_DONE) {
            session.Error("the keyboard did not take the lighting (result " + std::to_string(result) + ")");
            return STATUS_FAILED;
        }
        return status;
    }

private:
    LightingChange Change() const {
        LightingChange change;
        if (modeOption->count() > 0) {
            change.mode = mode;
        } else if (userModeOption->count() > 0) {
            change.mode = USER_LIGHTING_MODE;
        }
        if (brightnessOption->count() > 0) {
            change.brightness = brightness;
        }
        if (speedOption->count() > 0) {
            change.speed = speed;
        }
        if (directionOption->count() > 0) {
            change.direction = direction == "left" ? DIRECTION_FIRST : DIRECTION_SECOND;
        }
        if (colourOption->count() > 0) {
            change.colour = ParseColour(colour);
        }
        if (multicolourOption->count() > 0) {
            change.multicolour = multicolour != 0;
        }
        if (reportRateOption->count() > 0) {
            change.reportRate = reportRate;
        }
        return change;
    }

    CLI::Option* slotOption = nullptr;
    CLI::Option* modeOption = nullptr;
    CLI::Option* brightnessOption = nullptr;
    CLI::Option* speedOption = nullptr;
    CLI::Option* directionOption = nullptr;
    CLI::Option* colourOption = nullptr;
    CLI::Option* multicolourOption = nullptr;
    CLI::Option* reportRateOption = nullptr;
    CLI::Option* userModeOption = nullptr;
    int slot = 0;
    int mode = 0;
    int brightness = 0;
    int speed = 0;
    std::string direction;
    std::string colour;
    int multicolour = 0;
    int reportRate = 0;
    int userMode = 0;
};

} // namespace

std::unique_ptr<Command> MakeLightingCommand() {
    return std::make_unique<LightingCommand>();
}

} // namespace quorvel::cli

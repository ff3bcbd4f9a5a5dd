// quorvelctl lighting: prints the lighting record of a slot, or writes the options given to it in
// one write bracket. The options speak the window's terms: the speed slider's position, the
// direction pictures of the mode, the colour choice's colours.

#include <string>

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "json_output.h"
#include "lighting/lighting_device.h"
#include "lighting_output.h"
#include "lighting_read.h"
#include "lighting_terms.h"
#include "option_checks.h"
#include "session.h"
#include "user_modes.h"

namespace quorvel::cli {

namespace {

// Register() ties each option to a field and keeps the option's pointer; after the parse, Run()
// asks those pointers with count() which options were given. The fields alone cannot tell, since
// an option left out and one given as 0 both leave 0 there. Calling Run() before Register() would
// follow null pointers.
class LightingCommand : public Command {
public:
    // CLI11 keeps references to the fields and fills them during the parse, so this object must
    // stay alive and in place until then. The checks attached here run in the same parse, so Run()
    // sees only values that have passed them.
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "lighting", "Print the lighting of a slot, or change it (all options given are written at once)");
        slotOption = sub->add_option("--slot", slot, "The slot (0, 1 or 2); default: the active slot")
                         ->check(StrictIntegerCheck(0, PROFILE_SLOT_COUNT - 1));
        modeOption =
            sub->add_option("--mode", mode, "The lighting effect (1..18, 20; see info)")->check(LightingModeCheck());
        brightnessOption = sub->add_option("--brightness", brightness, "Brightness 0..5")
                               ->check(StrictIntegerCheck(0, BRIGHTNESS_MAX));
        speedOption = sub->add_option("--speed", speed,
                                      "The speed slider's position 0..4 as the window shows it, 4 the fastest "
                                      "(the keyboard stores 4 - position)")
                          ->check(StrictIntegerCheck(0, SPEED_POSITIONS - 1));
        directionOption = sub->add_option("--direction", direction,
                                          "Direction as the window names it for the mode: left or right (modes 1, "
                                          "2, 3), up or down (mode 12), outward or inward (mode 18)")
                              ->check(DirectionNameCheck());
        // The text is kept as typed: the check only tests it, and Change() parses it again to get
        // the number.
        colourOption = sub->add_option("--colour", colour, "Effect colour as RRGGBB (turns multicolour off)")
                           ->check(ColourCheck());
        multicolourOption = sub->add_option("--multicolour", multicolour, "Multicolour off (0) or on (1)")
                                ->check(StrictIntegerCheck(0, 1));
        choiceColourOption =
            sub->add_option("--choice-colour", choiceColour, "The colour choice of mode 17: red, yellow, green, blue")
                ->check(ChoiceColourCheck());
        reportRateOption = sub->add_option("--report-rate", reportRate, "USB report rate 0..3 (report1..report4)")
                               ->check(StrictIntegerCheck(0, REPORT_RATE_MAX));
        userModeOption = sub->add_option("--user-mode", userMode,
                                         "Choose user mode 0..9 of the slot: sends its key colours and mode 20")
                             ->check(StrictIntegerCheck(0, USER_MODE_COUNT - 1));
        return sub;
    }

    // Without a changing option this prints the slot's lighting; otherwise it writes the change.
    // Both paths read the keyboard first, because the current mode and the list of supported modes
    // are needed to judge the options. A bad combination returns STATUS_BAD_INPUT before any
    // write.
    int Run(Session& session) override {
        // What can be checked without the keyboard is checked before anything is sent to it.
        if (userModeOption->count() > 0 && modeOption->count() > 0 && mode != USER_LIGHTING_MODE) {
            session.Error("--user-mode shows the user mode's colours in lighting mode 20; it cannot go with --mode " +
                          std::to_string(mode));
            return STATUS_BAD_INPUT;
        }
        // The direction can be judged here only when an option fixes the mode. With --direction
        // alone the mode is the one stored in the slot, so that check waits until the record has
        // been read.
        if (ChosenMode() && !DirectionFits(session, *ChosenMode())) {
            return STATUS_BAD_INPUT;
        }
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        // Without --slot the field still holds 0, which would be taken for slot 0, so the active
        // slot is asked of the keyboard instead.
        int target = slot;
        if (slotOption->count() == 0) {
            if (const int status = session.ActiveSlot(target); status != STATUS_DONE) {
                return status;
            }
        }
        CoreContext& context = session.Context();
        LightingRecords records;
        // Passing the target means that an unreadable record of another slot does not stop the
        // command. After STATUS_DONE only the target's block is known to have been read, so no
        // other block may be used below.
        if (const int status = ReadLighting(session, records, target); status != STATUS_DONE) {
            return status;
        }
        const auto index = static_cast<std::size_t>(target);
        const LightingSettings current = UnpackLightingBlock(records.blocks[index]);
        // The second half of the direction check: no mode was chosen, so the direction has to suit
        // the mode the slot has now. With mode 12 stored, --direction left ends here and
        // --direction up goes on.
        if (!ChosenMode() && !DirectionFits(session, current.mode)) {
            return STATUS_BAD_INPUT;
        }

        const LightingChange change = Change(current);
        // --slot is not part of the change, so "lighting --slot 2" alone still prints.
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

        // The option check accepts the modes known to the tool; which of them this keyboard has is
        // known only after the read. ChosenMode() also fills in the mode for --user-mode, so a
        // keyboard without mode 20 is turned away here before any colours are sent.
        if (change.mode && ModeTable(records.supportedModes).IndexOfMode(*change.mode) < 0) {
            session.Error("this keyboard does not offer lighting mode " + std::to_string(*change.mode) +
                          " (see quorvelctl info)");
            return STATUS_BAD_INPUT;
        }
        int status = STATUS_DONE;
        if (userModeOption->count() > 0) {
            // The colours go first, so that the keyboard switches to the user mode with them in place.
            bool coloursSent = false;
            // The status and coloursSent are judged apart. Without the colours the mode must not
            // be switched, so the command ends with the status it got. Once they are sent the
            // lighting write follows even if the status is not STATUS_DONE, and that status is
            // returned at the end.
            status = ChooseUserMode(session, target, userMode, coloursSent);
            if (!coloursSent) {
                return status;
            }
        }
        // The current settings go in beside the change, which holds only the fields that were
        // given.
        const int result = WriteLightingBytes(context.device, target, WritesForChange(change, current));
        if (result != RESULT_DONE) {
            session.Error("the keyboard did not take the lighting (result " + std::to_string(result) + ")");
            return STATUS_FAILED;
        }
        // Still the status of ChooseUserMode() when a user mode was chosen, so a problem reported
        // there is not lost behind a lighting write that worked.
        return status;
    }

private:
    /// Whether the direction given (if any) is one of the mode's; says why not.
    bool DirectionFits(Session& session, int forMode) const {
        // The test is whether DirectionByte() found a value, not what the value is, so a direction
        // stored as 0 would fit as well.
        if (directionOption->count() == 0 || DirectionByte(forMode, direction)) {
            return true;
        }
        // No names means that the mode has no direction at all, which gets a message of its own;
        // otherwise the two names that would have fitted are listed.
        const auto names = DirectionsOfMode(forMode);
        if (!names) {
            session.Error("lighting mode " + std::to_string(forMode) + " has no direction");
        } else {
            session.Error("lighting mode " + std::to_string(forMode) + " goes " + std::string(names->first) + " or " +
                          std::string(names->second) + ", not " + direction);
        }
        return false;
    }

    /// The mode the options choose: --mode, else the user modes' mode for --user-mode.
    std::optional<int> ChosenMode() const {
        // --mode can be tested first because Run() has already refused a --mode that disagrees
        // with --user-mode.
        if (modeOption->count() > 0) {
            return mode;
        }
        if (userModeOption->count() > 0) {
            return USER_LIGHTING_MODE;
        }
        return std::nullopt;
    }

    // Builds the change from the options that were given and leaves every other field unset.
    // Testing count() instead of the value lets --brightness 0 count as a change.
    LightingChange Change(const LightingSettings& current) const {
        LightingChange change;
        change.mode = ChosenMode();
        if (brightnessOption->count() > 0) {
            change.brightness = brightness;
        }
        if (speedOption->count() > 0) {
            // The slider runs against the stored value: by the 4 - position rule in the option's
            // help, position 3 is stored as 1.
            change.speed = SpeedOfSliderPosition(speed);
        }
        // The byte depends on the mode, and a mode chosen in the same call goes before the stored
        // one: with --mode 12 --direction up, "up" is looked up in mode 12 whatever the slot
        // holds.
        if (directionOption->count() > 0) {
            // Run() has made sure that the mode has this direction.
            change.direction = DirectionByte(change.mode.value_or(current.mode), direction);
        }
        if (colourOption->count() > 0) {
            change.colour = ParseColour(colour);
        }
        if (multicolourOption->count() > 0) {
            change.multicolour = multicolour != 0;
        }
        if (choiceColourOption->count() > 0) {
            // The stored value is the name's place in CHOICE_COLOUR_NAMES, so "green" gives 2.
            change.choiceColour = ChoiceColourOfName(choiceColour);
        }
        if (reportRateOption->count() > 0) {
            change.reportRate = reportRate;
        }
        return change;
    }

    // Set by Register() and owned by the CLI::App, so they must not be deleted here or used after
    // the app is gone.
    CLI::Option* slotOption = nullptr;
    CLI::Option* modeOption = nullptr;
    CLI::Option* brightnessOption = nullptr;
    CLI::Option* speedOption = nullptr;
    CLI::Option* directionOption = nullptr;
    CLI::Option* colourOption = nullptr;
    CLI::Option* multicolourOption = nullptr;
    CLI::Option* choiceColourOption = nullptr;
    CLI::Option* reportRateOption = nullptr;
    CLI::Option* userModeOption = nullptr;
    // These zeros are only placeholders; a field has a meaning once its option's count() is above
    // 0.
    int slot = 0;
    int mode = 0;
    int brightness = 0;
    int speed = 0;
    std::string direction;
    std::string colour;
    int multicolour = 0;
    std::string choiceColour;
    int reportRate = 0;
    int userMode = 0;
};

} // namespace

// The class is local to this file, so other code gets it from here and handles it as a Command.
std::unique_ptr<Command> MakeLightingCommand() {
    return std::make_unique<LightingCommand>();
}

} // namespace quorvel::cli

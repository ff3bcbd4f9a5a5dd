// quorvelctl info: what the keyboard reports of itself and the lighting of its three slots.

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "json_output.h"
#include "lighting/lighting_device.h"
#include "lighting_output.h"
#include "lighting_read.h"
#include "profiles/active_slot.h"
#include "session.h"
#include "user_modes.h"

namespace quorvel::cli {

namespace {

class InfoCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        return app.add_subcommand("info",
                                  "Keyboard count, active slot, macro area, lighting modes and each slot's lighting");
    }

    // Gathers the active slot and the lighting records before printing the first line, so a
    // failure in any of these steps returns its status with no partial report on the output. The
    // JSON and the text form then draw on the same values.
    int Run(Session& session) override {
        if (const int status = session.Connect(); status != STATUS_DONE) {
            return status;
        }
        if (const int status = session.ReadArrival(); status != STATUS_DONE) {
            return status;
        }
        CoreContext& context = session.Context();
        int activeSlot = 0;
        if (const int status = session.ActiveSlot(activeSlot); status != STATUS_DONE) {
            return status;
        }
        LightingRecords records;
        // One call fills both parts used below: the supported modes and the lighting blocks, which
        // are indexed by slot.
        if (const int status = ReadLighting(session, records, -1); status != STATUS_DONE) {
            return status;
        }

        const ModeTable modes(records.supportedModes);
        // Decided once from the supported modes and applied to every slot in both forms.
        const bool userModes = OffersUserModes(records.supportedModes);
        if (session.Json()) {
            // Starts as an explicit array, so a keyboard without modes gives [] and not null.
            nlohmann::json supported = nlohmann::json::array();
            for (int k = 0; k < modes.Count(); ++k) {
                supported.push_back(modes.ModeAtIndex(k));
            }
            nlohmann::json lighting = nlohmann::json::array();
            for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
                nlohmann::json entry =
                    LightingJson(slot, UnpackLightingBlock(records.blocks[static_cast<std::size_t>(slot)]));
                // Without user modes the member is left out of the entry altogether, so a reader
                // of the JSON has to test for it.
                if (userModes) {
                    entry["userModes"] = UserModesJson(ReadUserModes(context.paths, slot));
                }
                lighting.push_back(std::move(entry));
            }
            // The JSON library makes an object of a braced list whose elements are all pairs that
            // begin with a string. The two arrays are moved in, so they must not be used after
            // this.
            PrintJson(session.Out(), {
                                         {"keyboards", session.KeyboardCount()},
                                         {"activeSlot", activeSlot},
                                         {"macroAreaSize", context.macroAreaSize.load()},
                                         {"supportedModes", std::move(supported)},
                                         {"lighting", std::move(lighting)},
                                     });
            // Returns here so that the output holds the JSON document alone, with none of the text
            // form after it.
            return STATUS_DONE;
        }

        std::ostream& out = session.Out();
        out << "Keyboards: " << session.KeyboardCount() << '\n';
        out << "Active slot: " << activeSlot << '\n';
        out << "Macro area: " << context.macroAreaSize.load() << " bytes\n";
        out << "Lighting modes:";
        for (int k = 0; k < modes.Count(); ++k) {
            const int mode = modes.ModeAtIndex(k);
            // The first mode follows the label after a blank, later ones after a comma: modes 3
            // and 7 print as "Lighting modes: 3 ..., 7 ...", each number with its name. With no
            // modes only the label remains.
            out << (k == 0 ? " " : ", ") << mode << ' ' << ModeNameText(mode, session.Texts());
        }
        out << '\n';
        // Slots are numbered from 0, here as in the JSON form, and the same number picks the
        // lighting block and the user modes.
        for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
            out << LightingLine(slot, UnpackLightingBlock(records.blocks[static_cast<std::size_t>(slot)]),
                                session.Texts())
                << '\n';
            if (userModes) {
                out << UserModesLine(slot, ReadUserModes(context.paths, slot)) << '\n';
            }
        }
        return STATUS_DONE;
    }
};

} // namespace

std::unique_ptr<Command> MakeInfoCommand() {
    return std::make_unique<InfoCommand>();
}

} // namespace quorvel::cli

/*
 * Finds the key records that play a macro, words them as a list and asks before such a macro is
 * deleted. MacroInUse() answers 1 at once for a macro not yet applied; otherwise it collects the
 * players under the working lock, and asks only if there are some. The list text relies on the
 * slot order in which KeysPlayingMacro() returns them.
 */
#include "model/macro_in_use.h"

#include <mutex>

#include "device/device_report.h"
#include "model/context.h"
#include "model/keycodes.h"
#include "platform/prompts.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

namespace quorvel {

std::vector<MacroPlayer> KeysPlayingMacro(const ProfileImage& image, std::uint16_t macroId) {
    std::vector<MacroPlayer> players;
    if (macroId == 0) {
        return players;
    }
    for (unsigned slot = 0; slot < static_cast<unsigned>(PROFILE_SLOT_COUNT); ++slot) {
        for (unsigned index = 0; index < PROFILE_BLOCK_RECORDS; ++index) {
            const KeyAction record = image.Record(RecordAddress(slot, index));
            if (record.kind == KIND_MACRO && (record.code & 0xFFFF) == macroId) {
                players.push_back({slot, index});
            }
        }
    }
    return players;
}

std::string MacroPlayersText(const LanguageTexts& texts, std::span<const MacroPlayer> players) {
    std::string text;
    // No player has this slot number, so the first one always prints its profile heading.
    unsigned shownSlot = static_cast<unsigned>(PROFILE_SLOT_COUNT);
    for (const MacroPlayer& player : players) {
        // A heading is written whenever the slot changes, so players not grouped by slot would
        // repeat headings.
        if (player.slot != shownSlot) {
            if (!text.empty()) {
                text += "; ";
            }
            text += texts.Text("PROFILE_" + std::to_string(player.slot + 1)) + ": ";
            shownSlot = player.slot;
        } else {
            text += ", ";
        }
        // For an index below 256 this unsigned subtraction wraps, which is why the next test
        // checks the index too. Index 270 gives 14: bank B, and 14 % 9 + 1 names G6.
        const unsigned g = player.index - G_KEY_FIRST_RECORD;
        if (player.index >= G_KEY_FIRST_RECORD && g < G_KEY_RECORDS) {
            text += FillNumber(texts.Text(g < G_KEYS_PER_BANK ? "G_KEY_OF_BANK_A" : "G_KEY_OF_BANK_B"),
                               g % G_KEYS_PER_BANK + 1);
        } else {
            text += KeyNameOf(texts, CodeOfRow(player.index));
        }
    }
    return text;
}

int MacroInUse(CoreContext& context, const MacroRecord& macro) {
    if (macro.NewSinceApply() == 1) {
        return 1;
    }
    std::vector<MacroPlayer> players;
    {
        // The lock covers only the scan. The players are copies, so the question can wait for the
        // user without holding up other users of the working image.
        std::lock_guard working(context.workingLock);
        if (!context.working.image) {
            return 1;
        }
        // Apply clears every key that plays a deleted macro, in every slot and bank: the question
        // names them all, the active slot's and the other bank's as much as any.
        players = KeysPlayingMacro(*context.working.image, macro.MacroId());
    }
    if (players.empty()) {
        return 1;
    }
    const std::string question =
        FillString(context.Text("MACRO_DELETE_CONFIRM_OF_KEYS"), MacroPlayersText(context.texts, players));
    return context.prompts.AskYesNo(question) ? 1 : 0;
}

} // namespace quorvel

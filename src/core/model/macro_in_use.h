#pragma once

// The keys that play a macro, and the question asked before a macro they play is deleted.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

struct CoreContext;
class LanguageTexts;
class MacroRecord;
class ProfileImage;

/// A key record of one profile slot: `index` 0..511 within the slot's block (256..273 the G keys).
struct MacroPlayer {
    unsigned slot = 0;
    unsigned index = 0;
    bool operator==(const MacroPlayer&) const = default;
};

/**
 * Every record of the three profile slots (both G-key banks included) that plays macro `macroId`: a
 * macro record whose code's low 16 bits are the id. In slot order, then record order. Id 0 plays no
 * macro: none.
 */
std::vector<MacroPlayer> KeysPlayingMacro(const ProfileImage& image, std::uint16_t macroId);

/**
 * The keys in the words of the language file, grouped by profile: "Profile 1: A, G1 of bank A;
 * Profile 3: Caps Lock". A key is named by its display name, a G key by "G_KEY_OF_BANK_A" or
 * "G_KEY_OF_BANK_B" filled with its number.
 */
std::string MacroPlayersText(const LanguageTexts& texts, std::span<const MacroPlayer> players);

/**
 * Whether the deletion of `macro` may go on. A macro made in the open dialog and not yet applied is
 * deleted without asking. Otherwise, when keys of any profile slot play it (KeysPlayingMacro()), the
 * user is asked "MACRO_DELETE_CONFIRM_OF_KEYS" filled with MacroPlayersText() (No is the default):
 * on Apply every one of those keys returns to its default. No records are changed here.
 * @return 1 to delete (also with no working image), 0 to keep the macro
 */
int MacroInUse(CoreContext& context, const MacroRecord& macro);

} // namespace quorvel

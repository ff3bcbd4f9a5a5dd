#pragma once

// Keys, multimedia functions and keyboard functions named in text a user types or edits (the command
// line, a configuration in JSON): by their names in the language file with the blanks left out,
// matched without regard to case ("CapsLock", "LeftCtrl", "VolumeUp", "NextProfile").

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/keycodes.h"

namespace quorvel {

class LanguageTexts;

/// The form names are compared in: blanks left out, ASCII letters in lower case.
std::string FoldName(std::string_view name);

/**
 * The name of `names` that `typed` most likely meant: one a few letters away (about a third of
 * its length), or the shortest one that begins with it (three letters at least); empty when none is
 * that near. Compared folded.
 */
std::string NearestName(std::span<const std::string> names, std::string_view typed);

/**
 * The typed names of one language. A key is named by its language text, and also by the key table's
 * English name ("App" besides "Menu", "V+" besides "VolumeUp"); an arrow key also without its arrow
 * ("Up"). Where two keys share a name, the lower row has it (the first of the two Right Shift rows).
 */
class KeyNames {
public:
    explicit KeyNames(const LanguageTexts& texts);

    /// The name a key is shown by (its language text without blanks or arrows, else its English
    /// name); empty for a code whose row names no key.
    std::string KeyName(KeyCode code) const;
    /// The key of code `code` as a message names it: KeyName(), or for a G key (codes from 0x200 on,
    /// the rows of the G-key records) its bank too, "G3 of bank B"; empty for a code of no key.
    std::string KeyboardKeyName(KeyCode code) const;
    /// The key a name means; nothing when no key has that name.
    std::optional<KeyCode> Key(std::string_view name) const;
    /// One shown name per key, in the table's order.
    const std::vector<std::string>& KeyNameList() const { return shownKeys; }

    /// The name of multimedia list entry `position`; empty past the list.
    std::string MediaName(unsigned position) const;
    /// The multimedia list entry a name means (a name of its key).
    std::optional<unsigned> Media(std::string_view name) const;
    const std::vector<std::string>& MediaNameList() const { return shownMedia; }

    /// The name of keyboard function `position` (0..10); empty past the list.
    std::string FunctionName(unsigned position) const;
    std::optional<unsigned> Function(std::string_view name) const;
    const std::vector<std::string>& FunctionNameList() const { return shownFunctions; }

private:
    struct Named {
        std::string folded;
        unsigned value;
    };
    static std::optional<unsigned> Find(const std::vector<Named>& names, std::string_view name);

    std::vector<Named> keys;
    std::vector<std::string> shownKeys;
    std::vector<KeyCode> shownKeyCodes;
    std::vector<std::string> shownMedia;
    std::vector<std::string> shownFunctions;
};

} // namespace quorvel

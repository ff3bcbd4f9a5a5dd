#pragma once

// The keys held down while the key-setting dialog captures a key. A key of the keyboard sends one
// key, so a combination typed there (Ctrl+Shift+F5) leaves only its last key captured; these tell
// which keys were held, and the text that says so.

#include <span>
#include <string>
#include <vector>

#include "model/keycodes.h"

namespace quorvel {

class LanguageTexts;

class HeldKeys {
public:
    /// A keystroke: a press holds the key (a repeat too: the key was held before the keys came
    /// here), its release lets it go; the releases between repeats change nothing.
    void Keystroke(KeyCode code, bool released, bool autoRepeat);
    /// The keys held now other than `code`, in the order they were pressed.
    std::vector<KeyCode> Besides(KeyCode code) const;
    /// Forgets every key: the keys' releases go elsewhere from now on (the dialog closed or lost
    /// the keyboard).
    void Clear() { held.clear(); }

private:
    std::vector<KeyCode> held;
};

/**
 * "KEY_COMBINATION_ONE_KEY" filled with the combination and the key taken, "Left Ctrl+Left Shift+F5"
 * and "F5": keys by their display names, joined with "+".
 */
std::string CombinationText(const LanguageTexts& texts, std::span<const KeyCode> held, KeyCode taken);

} // namespace quorvel

/*
 * Tracks which keys are down and words a message about a captured key. A press appends a code once
 * and its release removes it, so the list stays in press order without duplicates. Besides() feeds
 * that list to CombinationText().
 */
#include "macros/key_combination.h"

#include "text/language_texts.h"
#include "text/safe_format.h"

#include <algorithm>
#include <iterator>

namespace quorvel {

void HeldKeys::Keystroke(KeyCode code, bool released, bool autoRepeat) {
    const auto found = std::find(held.begin(), held.end(), code);
    if (released) {
        if (found != held.end() && !autoRepeat) {
            held.erase(found);
        }
    } else if (found == held.end()) {
        held.push_back(code);
    }
}

std::vector<KeyCode> HeldKeys::Besides(KeyCode code) const {
    std::vector<KeyCode> others;
    std::copy_if(held.begin(), held.end(), std::back_inserter(others), [code](KeyCode key) { return key != code; });
    return others;
}

// A `held` that still contained `taken` would name it twice, so pass the list Besides() gives.
std::string CombinationText(const LanguageTexts& texts, std::span<const KeyCode> held, KeyCode taken) {
    std::string combination;
    for (const KeyCode key : held) {
        combination += KeyNameOf(texts, key) + "+";
    }
    const std::string name = KeyNameOf(texts, taken);
    combination += name;
    return FillStrings(texts.Text("KEY_COMBINATION_ONE_KEY"), {combination, name});
}

} // namespace quorvel

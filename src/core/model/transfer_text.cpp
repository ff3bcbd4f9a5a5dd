/*
 * Picks the language text for a failed transfer by testing the result step by step: a busy
 * keyboard first, then a difference found on reading back, then the general failure text.
 */
#include "model/transfer_text.h"

#include "model/key_names.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

namespace quorvel {

std::string UploadFailureText(const LanguageTexts& texts, const TransferResult& result) {
    if (result.step == TransferStep::KeyboardBusy) {
        return texts.Text("MAIN_KEYBOARD_BUSY");
    }
    if (!result.NotKept()) {
        return texts.Text("MAIN_APPLY_FAILED");
    }
    if (result.step == TransferStep::VerifyMacros) {
        return texts.Text("MAIN_APPLY_MACROS_NOT_KEPT");
    }
    // A key of 0, or one whose name comes back empty, is shown by its entry number. Position 20 in
    // slot 1 gives "#20" followed by the text of "PROFILE_2" in parentheses, as slots count from 0
    // and the profile texts from 1.
    std::string key = result.key != 0 ? KeyNames(texts).KeyboardKeyName(result.key) : std::string();
    if (key.empty()) {
        key = "#" + std::to_string(result.position);
    }
    return FillString(texts.Text("MAIN_APPLY_KEY_NOT_KEPT"),
                      key + " (" + texts.Text("PROFILE_" + std::to_string(result.slot + 1)) + ")");
}

std::string ReadFailureText(const LanguageTexts& texts, const TransferResult& result) {
    if (result.step == TransferStep::KeyboardBusy) {
        return texts.Text("MAIN_KEYBOARD_BUSY") + "\n\n" + texts.Text("MAIN_READ_FAILED");
    }
    return texts.Text("MAIN_READ_FAILED");
}

std::string SwitchFailureText(const LanguageTexts& texts, int result) {
    return texts.Text(result == RESULT_DEVICE_BUSY ? "MAIN_KEYBOARD_BUSY" : "MAIN_PROFILE_SWITCH_FAILED");
}

} // namespace quorvel

#pragma once

// What the window tells the user when the configuration could not be sent to the keyboard, read from
// it, or a slot chosen.

#include <string>

#include "model/transfer_result.h"

namespace quorvel {

class LanguageTexts;

/**
 * The message of a failed upload: for a keyboard that answered every write but does not hold what it
 * was sent, "MAIN_APPLY_KEY_NOT_KEPT" filled with the key and its profile ("CapsLock (Profile 2)", "G3 of bank B
 * (Profile 2)") or "MAIN_APPLY_MACROS_NOT_KEPT"; for a keyboard another program kept "MAIN_KEYBOARD_BUSY"; for any
 * other failure "MAIN_APPLY_FAILED".
 */
std::string UploadFailureText(const LanguageTexts& texts, const TransferResult& result);

/// The message of a failed read of the keyboard's configuration: "MAIN_READ_FAILED", after
/// "MAIN_KEYBOARD_BUSY" when another program kept the keyboard.
std::string ReadFailureText(const LanguageTexts& texts, const TransferResult& result);

/// The message of a failed slot switch (`result` of SetActiveSlot): "MAIN_KEYBOARD_BUSY" when another
/// program kept the keyboard, else "MAIN_PROFILE_SWITCH_FAILED".
std::string SwitchFailureText(const LanguageTexts& texts, int result);

} // namespace quorvel

#pragma once

// Saying which step of a transfer failed, in the tool's own words.

#include <filesystem>
#include <string>

#include "model/transfer_result.h"

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::cli {

/// Whether the keyboard's configuration was being sent to it or read from it.
enum class TransferDirection { ToKeyboard, FromKeyboard };

/// A command's result in words, " (the keyboard refused it, result -103)"; `keyboardGone` when no
/// keyboard is attached any more.
std::string ResultInWords(int command, bool keyboardGone);

/**
 * What went wrong, for a failed `result`: the step, the keyboard's answer (or, for a read-back that
 * differs, the slot and key or the byte of the macro area), and what became of the keyboard or the
 * file. `file` is the profile file written (export) or the per-user cache (restore); `keyboardGone`
 * when no keyboard is attached any more; keys are named in the words of `texts`.
 */
std::string TransferFailure(const TransferResult& result, TransferDirection direction,
                            const std::filesystem::path& file, bool keyboardGone, const LanguageTexts& texts);

} // namespace quorvel::cli

/*
 * Turns a failed TransferResult into one line of text. Step() names the step that failed and,
 * where a command's result explains it, appends that result through ResultInWords(). Aftermath()
 * adds what the failure left behind, and TransferFailure() joins the two. Nothing is stored
 * between calls; the one thing looked up on disk is whether the target file exists.
 */
#include "transfer_message.h"

#include <system_error>

#include "device/settled_read.h"
#include "model/key_names.h"

namespace quorvel::cli {

std::string ResultInWords(int command, bool keyboardGone) {
    std::string text;
    // A missing keyboard overrides the wording but not the number: command -102 with
    // `keyboardGone` gives " (the keyboard went away, result -102)".
    switch (keyboardGone ? RESULT_NO_DEVICE : command) {
    case RESULT_NO_DEVICE:
        text = "the keyboard went away";
        break;
    case RESULT_NOT_ACCEPTED:
        text = "the device library did not take the report";
        break;
    case RESULT_NO_ANSWER:
        text = "the keyboard did not answer";
        break;
    // Both refusals read the same; the number appended at the end tells them apart.
    case RESULT_REFUSED_FF:
    case RESULT_REFUSED_FE:
        text = "the keyboard refused it";
        break;
    case RESULT_READ_IMPOSSIBLE:
        text = "read twice, what the keyboard answered cannot be what it holds";
        break;
    case RESULT_DEVICE_BUSY:
        text = "another program is using the keyboard";
        break;
    case RESULT_READ_UNSETTLED:
        text = "the keyboard answered differently each time it was read";
        break;
    // Any result without wording of its own ends here, and the appended number is then the only
    // clue to it.
    default:
        text = "it failed";
        break;
    }
    // The text starts with a space, so callers append it directly to a phrase.
    return " (" + text + ", result " + std::to_string(command) + ")";
}

namespace {

// The key whose entry of a key table differs, in typed words.
std::string DifferingKey(const TransferResult& result, const LanguageTexts& texts) {
    // Key 0 stands for no key and is not looked up. That and a key without a name both fall back
    // to the position, for example "the entry at position 5".
    const std::string name = result.key != 0 ? KeyNames(texts).KeyboardKeyName(result.key) : std::string();
    return name.empty() ? "the entry at position " + std::to_string(result.position)
                        : "the key " + name + " (position " + std::to_string(result.position) + ")";
}

std::string Step(const TransferResult& result, TransferDirection direction, const std::filesystem::path& file,
                 bool keyboardGone, const LanguageTexts& texts) {
    const bool sending = direction == TransferDirection::ToKeyboard;
    // Shared by the macro and key table steps, which can fail in either direction.
    const std::string moved = sending ? " could not be written" : " could not be read";
    switch (result.step) {
    case TransferStep::None:
        return "nothing failed";
    case TransferStep::KeyboardBusy:
        return "another program is using the keyboard";
    case TransferStep::ProfileFile:
        return "the profile file could not be read";
    case TransferStep::NoConfiguration:
        return "no configuration is loaded";
    case TransferStep::NotRead:
        return "the keyboard's configuration could not be read";
    case TransferStep::FactoryKeyTable:
        return "the keyboard's factory key table could not be read" + ResultInWords(result.command, keyboardGone);
    case TransferStep::ActiveSlot:
        // RESULT_DONE here means that the query itself worked, so the fault lies in the slot
        // number it returned; any other result means the query failed.
        return result.command == RESULT_DONE
                   ? "the keyboard's active slot is none of its slots"
                   : "the keyboard's active slot could not be read" + ResultInWords(result.command, keyboardGone);
    case TransferStep::MacroSpace:
        return "the macros do not fit into the keyboard's macro area";
    case TransferStep::Begin:
        return "the keyboard did not open the write sequence (CMD_BEGIN)" + ResultInWords(result.command, keyboardGone);
    case TransferStep::Macros:
        return "the macros" + moved + ResultInWords(result.command, keyboardGone);
    case TransferStep::KeyTable:
        return "the key table of slot " + std::to_string(result.slot) + moved +
               ResultInWords(result.command, keyboardGone);
    case TransferStep::End:
        return "the keyboard did not close the write sequence (CMD_END)" + ResultInWords(result.command, keyboardGone);
    case TransferStep::FileWrite:
        return file.string() + " could not be written";
    case TransferStep::Cache:
        return "the per-user cache " + file.string() + " could not be written";
    case TransferStep::VerifyKeyTable:
        // Separates a read-back that succeeded but differs, which is described by where it
        // differs, from one that failed and is described by its command result.
        if (result.NotKept()) {
            return "the keyboard does not hold the key table of slot " + std::to_string(result.slot) +
                   " as it was written: " + DifferingKey(result, texts) + " differs";
        }
        return "the key table of slot " + std::to_string(result.slot) + " could not be read back to check it" +
               ResultInWords(result.command, keyboardGone);
    case TransferStep::VerifyMacros:
        // For the macro area `position` is a byte offset, not a key table entry, so no key is
        // named.
        if (result.NotKept()) {
            return "the keyboard does not hold the macro area as it was written: it differs from byte " +
                   std::to_string(result.position) + " on";
        }
        return "the macro area could not be read back to check it" + ResultInWords(result.command, keyboardGone);
    }
    // The switch has no default, so a compiler can warn about a step added without wording. A
    // value outside the listed steps ends here.
    return "an unknown step failed";
}

// What the failure left behind.
std::string Aftermath(const TransferResult& result, TransferDirection direction, const std::filesystem::path& file) {
    // For a transfer from the keyboard the failed step plays no part: the wording depends on
    // whether the file exists at this moment.
    if (direction == TransferDirection::FromKeyboard) {
        // With the error code overload exists() does not throw. If the check itself fails it gives
        // false, and the text says that no file was written.
        std::error_code error;
        return std::filesystem::exists(file, error) ? "; " + file.string() + " was left as it was"
                                                    : "; no file was written";
    }
    // The cases tell apart how far sending had come. A new step falls to the default, so one that
    // can fail after data has gone out needs a case of its own here.
    switch (result.step) {
    case TransferStep::KeyboardBusy:
        return "; nothing was sent";
    case TransferStep::Macros:
    case TransferStep::KeyTable:
    case TransferStep::End:
    case TransferStep::VerifyKeyTable:
    case TransferStep::VerifyMacros:
        return "; the keyboard may hold part of the configuration, and the cache was left as it was";
    case TransferStep::Cache:
        return "; the keyboard took the configuration";
    default:
        return "; nothing was sent";
    }
}

} // namespace

std::string TransferFailure(const TransferResult& result, TransferDirection direction,
                            const std::filesystem::path& file, bool keyboardGone, const LanguageTexts& texts) {
    // Aftermath() brings its own "; ", so the parts are simply joined: MacroSpace while sending
    // gives "the macros do not fit into the keyboard's macro area; nothing was sent".
    return Step(result, direction, file, keyboardGone, texts) + Aftermath(result, direction, file);
}

} // namespace quorvel::cli

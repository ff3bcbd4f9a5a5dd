#pragma once

// What an operation that moves the configuration to or from the keyboard came to: success, or the
// step that failed together with the result of the command that failed in it, and for a read-back
// that differs from what was written, where it differs.

#include <cstdint>

#include "device/device_report.h"

namespace quorvel {

/// The steps of an upload, a restore, an export and a load of the keyboard's configuration.
enum class TransferStep {
    None,            ///< every step succeeded
    KeyboardBusy,    ///< another program kept the keyboard past the wait; nothing was sent or read
    ProfileFile,     ///< the profile file failed its check or could not be read; nothing was sent
    NoConfiguration, ///< no configuration is loaded; nothing was sent
    NotRead,         ///< the keyboard's configuration was never read and a blank one stands in; nothing was sent
    FactoryKeyTable, ///< the keyboard's factory key table could not be read; nothing was sent
    ActiveSlot,      ///< the keyboard's active slot could not be read, or is none of its slots
    MacroSpace,      ///< the macros do not fit into the keyboard's macro area; nothing was sent
    Begin,           ///< `CMD_BEGIN`, which opens the write sequence
    Macros,          ///< the macro block, written or read
    KeyTable,        ///< the key table of one slot, written or read
    End,             ///< `CMD_END`, which closes the write sequence
    FileWrite,       ///< the profile file could not be written; an old one stays as it was
    Cache,           ///< the per-user cache could not be written or read back
    VerifyKeyTable,  ///< a key table written could not be read back, or the keyboard holds another one
    VerifyMacros,    ///< the macro block written could not be read back, or the keyboard holds another one
};

/// A short English name of a step, for logs.
constexpr const char* TransferStepName(TransferStep step) {
    switch (step) {
    case TransferStep::None:
        return "none";
    case TransferStep::KeyboardBusy:
        return "keyboard in use";
    case TransferStep::ProfileFile:
        return "profile file";
    case TransferStep::NoConfiguration:
        return "no configuration";
    case TransferStep::NotRead:
        return "configuration not read";
    case TransferStep::FactoryKeyTable:
        return "factory key table";
    case TransferStep::ActiveSlot:
        return "active slot";
    case TransferStep::MacroSpace:
        return "macro space";
    case TransferStep::Begin:
        return "CMD_BEGIN";
    case TransferStep::Macros:
        return "macros";
    case TransferStep::KeyTable:
        return "key table";
    case TransferStep::End:
        return "CMD_END";
    case TransferStep::FileWrite:
        return "file write";
    case TransferStep::Cache:
        return "cache";
    case TransferStep::VerifyKeyTable:
        return "key table read-back";
    case TransferStep::VerifyMacros:
        return "macro read-back";
    }
    return "unknown";
}

struct TransferResult {
    TransferStep step = TransferStep::None;
    /// The result of the command that failed (device_report.h); RESULT_DONE when the failed step
    /// is not a command of the keyboard.
    int command = RESULT_DONE;
    /// The slot whose key table failed; -1 for the other steps.
    int slot = -1;
    /// Where a read-back differs from what was written: the first differing entry (0..125) of the key
    /// table, or the first differing byte of the macro area; -1 when nothing was found to differ.
    int position = -1;
    /// The key whose entry differs (the key code the factory table has at `position`; 0 for an entry
    /// that belongs to no key).
    std::uint16_t key = 0;

    bool Ok() const { return step == TransferStep::None; }
    /// The keyboard answered every command but does not hold what it was sent.
    bool NotKept() const { return position >= 0; }
    bool operator==(const TransferResult&) const = default;

    static TransferResult Done() { return {}; }
    /// Another program kept the keyboard: the operation did not start.
    static TransferResult Busy() { return {TransferStep::KeyboardBusy, RESULT_DEVICE_BUSY}; }
    static TransferResult Failed(TransferStep step, int command = RESULT_DONE, int slot = -1) {
        return {step, command, slot};
    }
    /// A read-back of `step` that differs at `position` (of key `key` in the key table of `slot`).
    static TransferResult Differs(TransferStep step, int position, int slot = -1, std::uint16_t key = 0) {
        return {step, RESULT_DONE, slot, position, key};
    }
};

} // namespace quorvel

#pragma once

// The program-wide state of the configuration model, held in one object that the GUI and the
// command-line tool create at start and pass to every operation (a test makes a fresh one).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "model/configuration_sets.h"
#include "model/default_key_matrix.h"
#include "model/known_keyboard.h"
#include "platform/app_paths.h"

namespace quorvel {

class DeviceCommands;
class LanguageTexts;
class Prompts;

/**
 * The configuration sets with their locks, what the program knows of the attached keyboard, and
 * the services the operations use to reach the keyboard, the user and the language texts.
 *
 * Locks: `workingLock` guards `working`, `appliedLock` guards `applied`; a thread that needs both
 * takes `workingLock` first. Both are re-entrant. `defaultKeyMatrix`, `macroAreaSize` and
 * `activeSlotCache` may be read and replaced from any thread without them.
 */
struct CoreContext {
    /// `texts` and `prompts` must outlive the context; `device` may be null (no keyboard library)
    /// and is not owned.
    CoreContext(AppPaths paths, const LanguageTexts& texts, Prompts& prompts, DeviceCommands* device = nullptr);
    CoreContext(const CoreContext&) = delete;
    CoreContext& operator=(const CoreContext&) = delete;

    /// The text of a key of the TEXT section in the current language.
    std::string Text(std::string_view key) const;
    /// The text of a key of the TEXT section that goes with the number `count` (its plural form in the
    /// current language, see LanguageTexts::CountedText()).
    std::string CountedText(std::string_view key, std::int64_t count) const;

    const AppPaths paths;
    const LanguageTexts& texts;
    Prompts& prompts;
    /// The keyboard's command set; set once at start, before any operation runs. Null: every
    /// command fails as with no keyboard attached.
    DeviceCommands* device;

    std::recursive_mutex workingLock;
    std::recursive_mutex appliedLock;
    WorkingSet working;
    AppliedSet applied;
    /// True while `working` is the blank image that stands in for a configuration of the keyboard
    /// that could not be read (or has not been read yet). Such a stand-in is never uploaded: it would
    /// replace the keyboard's key tables and erase its macros. A successful load of the keyboard's
    /// configuration or a restored profile file ends it. Guarded by `workingLock`.
    bool workingIsPlaceholder = false;

    /// The keyboard's factory matrix once read at an arrival, the built-in one before.
    DefaultKeyMatrix defaultKeyMatrix;
    /// Bytes of the keyboard's macro area; 0 until the information block has been read.
    std::atomic<std::uint32_t> macroAreaSize{0};
    /// The keyboard's active slot as last read or set; -1 when unknown.
    std::atomic<int> activeSlotCache{-1};
    /// The key tables and macro block the keyboard is known to hold (its own lock).
    KnownKeyboard known;
};

} // namespace quorvel

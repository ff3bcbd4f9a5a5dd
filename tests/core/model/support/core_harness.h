#pragma once

// A fresh program-wide context for a test: its own temporary folders (program folder with the
// language file, per-user folder, settings), scripted prompts, and optionally a device link on the
// simulated keyboard.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_commands.h"
#include "device/device_link.h"
#include "macros/macro_record.h"
#include "model/configuration_sets.h"
#include "model/context.h"
#include "model/transfer_result.h"
#include "platform/app_paths.h"
#include "platform/environment.h"
#include "platform/scripted_prompts.h"
#include "platform/settings_store.h"
#include "temp_folder.h"
#include "text/language_texts.h"

namespace quorvel {

/// How a failed expectation shows a transfer's result.
void PrintTo(const TransferResult& result, std::ostream* out);

} // namespace quorvel

namespace quorvel::test {

class CoreHarness {
public:
    /// `device` may be null: the context then has no keyboard.
    explicit CoreHarness(DeviceCommands* device = nullptr);

    /// Puts the user lighting template into the program folder's skin folder.
    void AddLightingTemplate(std::string_view content);

    TempFolder scratch{"quorvel-model"};
    Environment environment;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LanguageTexts> texts;
    ScriptedPrompts prompts;
    std::unique_ptr<CoreContext> context;
};

/// A macro with an id, a name and `events` events (codes and delays varied by index).
MacroRecord MakeMacro(std::uint16_t id, std::u16string_view name, std::size_t events, std::uint8_t cycles = 1);

/// Makes a file read-only for this process for the object's life: mode 0444, and for the superuser,
/// whom modes do not bind, the file system's immutable flag. `Active()` tells whether it worked.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::filesystem::path file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool Active() const { return active; }

private:
    std::filesystem::path file;
    bool immutable = false;
    bool active = false;
};

/// A configuration with records of every kind in slots 0..2 (on keys the keyboard has), macros with
/// ids 1..3 in order, a program text and a text block, and a leftover text on a key record.
WorkingSet MakeSampleSet();

/// The whole content of a file; empty when it cannot be read.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

} // namespace quorvel::test

namespace quorvel {

/// Failure messages show events as (key code, press or release, pause).
inline void PrintTo(const MacroEvent& event, std::ostream* out) {
    *out << "(0x" << std::hex << event.keyCode << std::dec
         << (event.direction == DIRECTION_PRESS ? ", down, " : ", up, ") << event.delayMs << ")";
}

} // namespace quorvel

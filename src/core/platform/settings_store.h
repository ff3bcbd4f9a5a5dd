#pragma once

#include "platform/profile_strings.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

/// The program's own settings, one INI file (AppPaths::settingsFile) read and written through the
/// profile-string layer.
///
/// The values that other systems keep directly in the program's registry key (the language, the
/// on-screen keyboard command) live in the section GENERAL_SECTION; the
/// per-application sections keep their names (PROFILES_SECTION: the profile manager's rows and the
/// record-delay choice).
///
/// A store whose folder cannot be created behaves as an unopened registry key: reads give their
/// defaults and writes return 0. The store is safe to use from any thread.
class SettingsStore {
public:
    /// Values of the program's own key.
    static constexpr std::string_view GENERAL_SECTION = "General";
    /// The per-application profile section.
    static constexpr std::string_view PROFILES_SECTION = "PROFILES";
    /// The language the user chose, a locale name such as "de" or "pt_BR" (see LanguageTexts).
    static constexpr std::string_view LANGUAGE_VALUE = "Language";
    /// The language id (decimal) that earlier versions stored at every first start without asking
    /// the user; the language no longer follows it.
    static constexpr std::string_view LANGUAGE_ID_VALUE = "dwLanguageId";

    enum class Access {
        ReadWrite,
        /// Writes return 0 and touch nothing: for a tool that must leave the user's files as they are.
        ReadOnly
    };

    /// A store on `file`; its folder is created (mode 0700) at the first write.
    explicit SettingsStore(std::filesystem::path file, Access access = Access::ReadWrite);

    /// The text of a value, `fallback` when it is missing.
    std::string ReadString(std::string_view section, std::string_view name, std::string_view fallback) const;

    /// Stores a text value. Returns 1 on success, 0 on failure (folder or file not writable, or a name
    /// or value that an INI file cannot hold, see ProfileStrings::IsStorableName()).
    int WriteString(std::string_view section, std::string_view name, std::string_view value);

    /// A value read as a decimal integer (optional sign, surrounding blanks allowed); `fallback` when
    /// the value is missing, not a number or out of range.
    std::int64_t ReadInt(std::string_view section, std::string_view name, std::int64_t fallback) const;

    /// Stores an integer as decimal text. Returns 1 on success, 0 on failure.
    int WriteInt(std::string_view section, std::string_view name, std::int64_t value);

    /// Stores several text values of one section in one replacement of the file: all of them or, on
    /// failure (as for WriteString()), none. Returns 1 on success, 0 on failure.
    int WriteStrings(std::string_view section, std::span<const std::pair<std::string, std::string>> namesAndValues);

    /// The store's file.
    const std::filesystem::path& File() const { return file; }

    /// A count that grows with every write made through this store, at once: a reader that keeps what
    /// it read compares it, for its own writes need no notice from the file system.
    std::uint64_t Writes() const { return writes.load(std::memory_order_acquire); }

    /// Where the warning goes when a settings file that could not be parsed is moved aside (see
    /// ProfileStrings::SetWarningSink()).
    void SetWarningSink(std::function<void(const std::string&)> sink) { strings.SetWarningSink(std::move(sink)); }

private:
    std::filesystem::path file;
    Access access;
    ProfileStrings strings;
    std::atomic<std::uint64_t> writes{0};
};

} // namespace quorvel

#pragma once

#include "platform/app_paths.h"
#include "platform/environment.h"
#include "platform/profile_strings.h"
#include "platform/settings_store.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

/// The languages the program has files for, by Windows language id; index 0 is the fallback.
inline constexpr std::array<std::uint32_t, 4> LanguageTable{0x0409, 0, 0, 0};

/// A system language that is shown in another language of the table.
struct LanguageAlias {
    std::uint32_t systemId;
    std::uint32_t useId;
};

/// System languages that use the English (United States) texts.
inline constexpr std::array<LanguageAlias, 12> LanguageAliases{{
    {3076, 1033},
    {4100, 1033},
    {2057, 1033},
    {3081, 1033},
    {4105, 1033},
    {5129, 1033},
    {6153, 1033},
    {7177, 1033},
    {8201, 1033},
    {9225, 1033},
    {10249, 1033},
    {11273, 1033},
}};

/// Sections of a language file.
inline constexpr std::string_view SECTION_TEXT = "TEXT";
inline constexpr std::string_view SECTION_LIGHT = "LIGHT";
inline constexpr std::string_view SECTION_MODE = "MODE";

/// The text of a key that is missing, or of any key when the language file is missing.
inline constexpr std::string_view LANG_ERROR_TEXT = "#Error";

/// Longest text a lookup returns, in characters; longer values are cut.
inline constexpr std::size_t LANG_TEXT_MAX_CHARS = 259;

/// The Windows language id of a POSIX locale name such as "en_GB.UTF-8" or "de_DE@euro"; 0x0409
/// for "C" and "POSIX", 0 for a language it does not know.
std::uint32_t LanguageIdFromLocale(std::string_view locale);

/// The system's language as a Windows language id: the locale of LC_ALL, else LC_MESSAGES, else LANG
/// (the first that is set); 0x0409 when none is set.
std::uint32_t SystemLanguageId(const Environment& env);

/// The program's language texts: which language is in force and the text of a key in it.
///
/// Every lookup asks the settings store for the language again and looks into the language file
/// again, so a changed "dwLanguageId" or an edited language file takes effect at the next lookup; the
/// file is parsed again only when it has changed (see ProfileStrings), which keeps the hundreds of
/// lookups of a window's re-texting cheap.
///
/// All member functions may be called from any thread.
class LanguageTexts {
public:
    /// @param paths    gives the program folder, where the language files are
    /// @param settings the settings store holding "dwLanguageId"; must outlive this object
    /// @param env      the environment whose locale decides the language on the first run
    LanguageTexts(const AppPaths& paths, SettingsStore& settings, const Environment& env);

    /// The current language id. When the settings store holds none (0, missing or not a number), the
    /// system language decides: replaced through LanguageAliases, kept when it is one of slots 0..2 of
    /// LanguageTable, else 0x0409; that id is stored and returned. A stored id is returned unchanged,
    /// even one without a language file.
    std::uint32_t GetLanguageId() const;

    /// The slot (0..2) of GetLanguageId() in LanguageTable; 0 when it is not there.
    int GetLanguageIndex() const;

    /// The language file of a slot of LanguageTable; an index outside 0..3 uses slot 0.
    std::filesystem::path LangFilePath(int index) const;

    /// The text of `key` in `section` of the language file of slot `index`.
    /// @return the value cut to LANG_TEXT_MAX_CHARS characters; an empty string for a key that is present
    ///         with an empty value; LANG_ERROR_TEXT when the key, its section or the file is missing
    std::string LangText(std::string_view section, std::string_view key, int index) const;

    /// LangText() in the current language (GetLanguageIndex(), asked again on each call).
    std::string LangText(std::string_view section, std::string_view key) const;

    /// A text of section TEXT in the current language.
    std::string Text(std::string_view key) const { return LangText(SECTION_TEXT, key); }

    /// The name of lighting mode `mode` (section MODE, key in decimal) in the current language.
    std::string ModeName(int mode) const;
    /// Empty when the current language's file is there; otherwise what was looked for, to be told
    /// to the user: without the file every text reads LANG_ERROR_TEXT.
    std::string MissingFileReport() const;

    /// How often language files were parsed (lets tests see the cache at work).
    std::size_t ParseCount() const { return files.ParseCount(); }

private:
    std::filesystem::path programFolder;
    SettingsStore& settings;
    std::uint32_t systemLanguage;
    ProfileStrings files;
};

} // namespace quorvel

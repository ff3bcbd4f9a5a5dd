#pragma once

#include "platform/app_paths.h"
#include "platform/environment.h"
#include "platform/file_change_watch.h"
#include "platform/profile_strings.h"
#include "platform/settings_store.h"

#include "text/language_choice.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// Sections of a language file.
inline constexpr std::string_view SECTION_TEXT = "TEXT";
inline constexpr std::string_view SECTION_LIGHT = "LIGHT";
inline constexpr std::string_view SECTION_MODE = "MODE";

/// The text of a key that is missing, or of any key when the language file is missing.
inline constexpr std::string_view LANG_ERROR_TEXT = "#Error";

/// Longest text a lookup returns, in characters; longer values are cut.
inline constexpr std::size_t LANG_TEXT_MAX_CHARS = 259;

/// Where the language the program speaks comes from, most binding first (see ChooseLanguage()).
struct LanguageSources {
    /// The language asked for on the command line, a locale name ("de", "pt_BR"); empty: none.
    std::string requested;
    /// Whether the user's own choice in the settings (SettingsStore::LANGUAGE_VALUE) counts.
    bool followSetting = true;
    /// The desktop's languages as locale names, most wanted first.
    std::vector<std::string> desktop;

    /// The desktop's languages as the environment names them (Environment::PreferredLanguages()).
    static LanguageSources Desktop(const Environment& env);
    /// English whatever the user or the desktop prefer: for output that scripts read.
    static LanguageSources EnglishOnly();
};

/// The program's language texts: which language is in force and the text of a key in it.
///
/// The language is the first of these that names a language with a file in the program folder:
/// the command line's, the user's setting, the desktop's (see ChooseLanguage()); English else. The
/// id that earlier versions stored at every first start ("dwLanguageId") was never the user's choice
/// and is not read. Nothing is written.
///
/// The language files and the settings file are watched (FileChangeWatch): what was read of them —
/// the language in force, which files exist, the parsed files — is kept until the file system tells
/// of a change, which the next lookup after the notice then sees. A lookup costs no system call, so
/// the hundreds of lookups of a window's re-texting stay cheap. A change of the setting made through
/// the settings store given here counts at the next lookup at once. Where the files cannot be
/// watched, every lookup asks the settings store and looks at the language file again (and parses
/// it again only when it changed), as if each were the first.
///
/// All member functions may be called from any thread.
class LanguageTexts {
public:
    /// @param paths    gives the program folder, where the language files are
    /// @param settings the settings store holding the user's choice; must outlive this object
    /// @param sources  where the language comes from
    LanguageTexts(const AppPaths& paths, SettingsStore& settings, LanguageSources sources);

    /// The language of the desktop named by `env`, unless the user chose one in the settings.
    LanguageTexts(const AppPaths& paths, SettingsStore& settings, const Environment& env)
        : LanguageTexts(paths, settings, LanguageSources::Desktop(env)) {}

    /// The language in force: one with a file, or English (whose file may be missing).
    LanguageId GetLanguageId() const;

    /// The language file of `language` ("Lang%04X.ini" in the program folder), whether it exists or not.
    std::filesystem::path LangFilePath(LanguageId language) const;

    /// The text of `key` in `section` in `language`, read from the file of the language nearest to it
    /// that has one (see NearestLanguage()), else from the English file; a key missing from another
    /// language's file is read from the English file.
    /// @return the value cut to LANG_TEXT_MAX_CHARS characters; an empty string for a key that is present
    ///         with an empty value; LANG_ERROR_TEXT when the key, its section or the file is missing
    std::string LangText(std::string_view section, std::string_view key, LanguageId language) const;

    /// LangText() in the language in force (GetLanguageId(), asked again on each call).
    std::string LangText(std::string_view section, std::string_view key) const;

    /// A text of section TEXT in the language in force.
    std::string Text(std::string_view key) const { return LangText(SECTION_TEXT, key); }

    /// A text of section TEXT that goes with the number `count`: the key's plural form for the count in
    /// the language in force ("KEY@one", "KEY@few", "KEY@many", see PluralCategoryOf()) when its file
    /// has one, else the key's own text.
    std::string CountedText(std::string_view key, std::int64_t count) const;

    /// The name of lighting mode `mode` (section MODE, key in decimal) in the language in force.
    std::string ModeName(int mode) const;
    /// Empty when the language file in force is there; otherwise what was looked for, to be told
    /// to the user: without the file every text reads LANG_ERROR_TEXT.
    std::string MissingFileReport() const;

    /// How often language files were parsed (lets tests see the cache at work).
    std::size_t ParseCount() const { return files.ParseCount(); }

    /// Whether changes of the files are learnt from the file system (see the class); false when they
    /// cannot be watched and every lookup looks at the files.
    bool FilesWatched() const { return watch != nullptr && watch->Active(); }
    /// How many changes of the language files or the settings file the file system has told of.
    std::uint64_t FileChangeNotices() const { return watch != nullptr ? watch->Changes() : 0; }

private:
    /// What was read of the files, kept while they are watched and unchanged.
    struct Known {
        /// The watch's and the settings store's counts when this was read; a differing count makes
        /// the next lookup read again.
        std::uint64_t changes = 0;
        std::uint64_t settingWrites = 0;
        bool valid = false;
        LanguageId inForce = 0;
        std::map<LanguageId, bool> hasFile;
    };

    /// Forgets what was read when a file changed since. Caller holds `knownLock`; false when the files
    /// are not watched (nothing is kept then).
    bool Refresh() const;
    bool HasFile(LanguageId language) const;
    bool FileExists(LanguageId language) const;
    LanguageId ChooseInForce() const;
    /// `language` if it has a file, else the nearest that has one, else English.
    LanguageId FileLanguage(LanguageId language) const;
    /// The text of a key in the file of `inFile`, else in the English file; see LangText().
    std::string TextIn(LanguageId inFile, std::string_view section, std::string_view key) const;

    std::filesystem::path programFolder;
    SettingsStore& settings;
    LanguageSources sources;
    mutable ProfileStrings files; // how it checks its files follows the watch
    std::unique_ptr<FileChangeWatch> watch;
    mutable std::recursive_mutex knownLock;
    mutable Known known;
};

} // namespace quorvel

/*
 * Serves the program's texts from the language files and decides which language is in force.
 * Public lookups take knownLock, let Refresh() drop outdated answers, settle on a language and
 * fetch the text through TextIn(). While the file watch works, the choice and the file checks are
 * remembered in `known` until a change counter moves; without it they are worked out at each call.
 * Lookups call one another with knownLock held, so that lock must allow repeated locking by one
 * thread.
 */
#include "text/language_texts.h"

#include "text/utf8.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace quorvel {

namespace {

std::string CutToLimit(std::string value) {
    if (value.size() > LANG_TEXT_MAX_CHARS) {
        // A cut at a fixed byte could fall inside a multi-byte character, so the new length comes
        // from Utf8PrefixBytes().
        value.resize(Utf8PrefixBytes(value, LANG_TEXT_MAX_CHARS));
    }
    return value;
}

} // namespace

LanguageSources LanguageSources::Desktop(const Environment& env) {
    LanguageSources sources;
    sources.desktop = env.PreferredLanguages();
    return sources;
}

LanguageSources LanguageSources::EnglishOnly() {
    LanguageSources sources;
    // Without this a language chosen in the settings would win, as ChooseLanguage() asks the
    // setting before the desktop list.
    sources.followSetting = false;
    sources.desktop = {"en_US"};
    return sources;
}

LanguageTexts::LanguageTexts(const AppPaths& paths, SettingsStore& settings, LanguageSources sources)
    : programFolder(paths.programFolder)
    , settings(settings)
    , sources(std::move(sources)) {
    std::vector<FileChangeWatch::Names> watched = {{programFolder, "Lang", ".ini"}};
    // `this->` is needed: the parameter of the same name has been moved from by now. When the
    // setting is not followed its value is not read, so its file needs no watch.
    if (this->sources.followSetting && !settings.File().empty()) {
        watched.push_back({settings.File().parent_path(), settings.File().filename().string(), ""});
    }
    watch = std::make_unique<FileChangeWatch>(std::move(watched));
    // If the watch could not start, lookups go on checking the files themselves.
    files.SetChecksOnlyAfterChange(watch->Active());
}

// Returns true when `known` is up to date and may be used, false when the caller has to work out
// the answer itself. The caller must hold knownLock, since `known` is rewritten here.
bool LanguageTexts::Refresh() const {
    if (!FilesWatched()) {
        // Done once, at the change from watched to unwatched; afterwards `known` is no longer
        // valid and this is passed over.
        if (known.valid) {
            // The watch gave up: from now on every lookup looks at the files.
            files.SetChecksOnlyAfterChange(false);
            known = Known{};
        }
        return false;
    }
    // Read before the files are: a change while they are read makes the next lookup read again.
    const std::uint64_t changes = watch->Changes();
    // Writes made through the settings store are counted too, so a language chosen in the program
    // takes effect at the next lookup even if the watch has not reported the file yet.
    const std::uint64_t settingWrites = settings.Writes();
    if (!known.valid || changes != known.changes || settingWrites != known.settingWrites) {
        files.FilesMayHaveChanged();
        known.hasFile.clear();
        known.changes = changes;
        known.settingWrites = settingWrites;
        // Must be set before ChooseInForce(): HasFile() stores its answers in `known` only while
        // it is valid. The old answers were cleared above, so none of them can influence the new
        // choice.
        known.valid = true;
        known.inForce = ChooseInForce();
    }
    return true;
}

bool LanguageTexts::FileExists(LanguageId language) const {
    std::error_code error;
    return std::filesystem::is_regular_file(LangFilePath(language), error);
}

bool LanguageTexts::HasFile(LanguageId language) const {
    if (!known.valid) {
        return FileExists(language);
    }
    // Each language is looked for on disk once per refresh; the `false` put in here is only a
    // placeholder that the next step overwrites.
    const auto [entry, added] = known.hasFile.try_emplace(language, false);
    if (added) {
        entry->second = FileExists(language);
    }
    return entry->second;
}

LanguageId LanguageTexts::FileLanguage(LanguageId language) const {
    const LanguageId nearest = NearestLanguage(language, [this](LanguageId id) { return HasFile(id); });
    // Turns "none" into English, so the result can be used for a file path at once.
    return nearest != 0 ? nearest : ENGLISH_LANGUAGE;
}

LanguageId LanguageTexts::ChooseInForce() const {
    const std::string setting =
        sources.followSetting ? settings.ReadString(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_VALUE, "")
                              : std::string();
    return ChooseLanguage(sources.requested, setting, sources.desktop, [this](LanguageId id) { return HasFile(id); });
}

LanguageId LanguageTexts::GetLanguageId() const {
    std::lock_guard lock(knownLock);
    // Without a working watch the choice is made afresh at each call, which reads the setting and
    // looks for the files again.
    return Refresh() ? known.inForce : ChooseInForce();
}

std::filesystem::path LanguageTexts::LangFilePath(LanguageId language) const {
    char name[32];
    std::snprintf(name, sizeof name, "Lang%04X.ini", static_cast<unsigned>(language));
    return programFolder / name;
}

std::string LanguageTexts::MissingFileReport() const {
    std::lock_guard lock(knownLock);
    const LanguageId language = GetLanguageId();
    if (HasFile(language)) {
        return {};
    }
    char id[16];
    std::snprintf(id, sizeof id, "0x%04X", static_cast<unsigned>(language));
    return "no language file: looked for " + LangFilePath(language).string() + " (language " + id +
           "); every text reads " + std::string(LANG_ERROR_TEXT);
}

std::string LanguageTexts::LangText(std::string_view section, std::string_view key, LanguageId language) const {
    std::lock_guard lock(knownLock);
    // The result is not needed, because HasFile() copes with both states; the call is there to
    // drop answers that a change has made stale.
    Refresh();
    return TextIn(FileLanguage(language), section, key);
}

// Expects knownLock to be held and `inFile` to be a language already settled on. English is looked
// up only once, since a second try in the same file could find nothing new.
std::string LanguageTexts::TextIn(LanguageId inFile, std::string_view section, std::string_view key) const {
    std::string value;
    // A file that lacks a key (an older translation) shows the English text rather than an error.
    if (!files.Lookup(LangFilePath(inFile), section, key, value) &&
        (inFile == ENGLISH_LANGUAGE || !files.Lookup(LangFilePath(ENGLISH_LANGUAGE), section, key, value))) {
        return std::string(LANG_ERROR_TEXT);
    }
    return CutToLimit(std::move(value));
}

std::string LanguageTexts::LangText(std::string_view section, std::string_view key) const {
    std::lock_guard lock(knownLock);
    // The language in force has its file already (or is English).
    return TextIn(GetLanguageId(), section, key);
}

std::string LanguageTexts::CountedText(std::string_view key, std::int64_t count) const {
    std::lock_guard lock(knownLock);
    const LanguageId language = GetLanguageId();
    // Negating as unsigned also works for the smallest int64, whose magnitude does not fit the
    // signed type; -5 gives 5.
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const std::string_view suffix = PluralKeySuffix(PluralCategoryOf(language, magnitude));
    if (!suffix.empty()) {
        std::string form;
        // Looks only in the language's own file, not through TextIn(), whose fallback to English
        // or the error text would hide the plain key of this language. Three in Polish tries
        // "@few", then the plain key in Polish, then the plain key in English.
        if (files.Lookup(LangFilePath(language), SECTION_TEXT, std::string(key) + std::string(suffix), form)) {
            return CutToLimit(std::move(form));
        }
    }
    return TextIn(language, SECTION_TEXT, key);
}

std::string LanguageTexts::ModeName(int mode) const {
    return LangText(SECTION_MODE, std::to_string(mode));
}

} // namespace quorvel

// Which language the program speaks: locale names turned into Windows language ids, the nearest
// language that has a file, and the order in which the user's choice and the desktop's count.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

/// A Windows language identifier (0x0407 German, 0x0411 Japanese); the language files are named
/// after it ("Lang0407.ini"). 0 names no language.
using LanguageId = std::uint32_t;

/// English (United States): the language of the texts every other file is translated from, and the
/// one spoken when no wanted language has a file.
inline constexpr LanguageId ENGLISH_LANGUAGE = 0x0409;

/// The Windows language id of a locale name, POSIX ("en_GB.UTF-8", "de_DE@euro") or BCP 47
/// ("zh-Hant-TW", "pt-BR"): the id of its language and territory, else of its language alone
/// (Chinese by its script when it names one); 0x0409 for "C" and "POSIX"; 0 for a language it does
/// not know.
LanguageId LanguageIdFromLocale(std::string_view locale);

/// The language among those `hasFile` accepts that is nearest to `id`: `id` itself, else Chinese
/// in the same script, else the main variety of the same language (German for Austrian German,
/// Brazilian Portuguese for European Portuguese); 0 when none of them has a file.
LanguageId NearestLanguage(LanguageId id, const std::function<bool(LanguageId)>& hasFile);

/// The plural categories a language's texts may tell apart when they hold a number.
enum class PluralCategory {
    One,
    Few,
    Many,
    Other,
};

/// The category of the whole number `n` in `language`: English, German, Spanish and Italian set 1
/// apart; French and Portuguese 0 and 1; Polish, Russian and Ukrainian have one, few and many;
/// Chinese, Japanese and Korean have one form for every number. Other languages: as English.
PluralCategory PluralCategoryOf(LanguageId language, std::uint64_t n);

/// The suffix of a text key that holds the form of `category` ("@one", "@few", "@many"; empty for
/// Other, whose form the key itself holds).
std::string_view PluralKeySuffix(PluralCategory category);

/**
 * The language the program speaks. The sources are asked in order, and the first that names a
 * language with a file (or a near one, see NearestLanguage()) decides:
 *  1. `requested`, the language given on the command line;
 *  2. `setting`, the language the user chose in the settings;
 *  3. `desktop`, the desktop's languages, most wanted first.
 * Empty names and names of no known language are passed over. English when nothing decides.
 */
LanguageId ChooseLanguage(std::string_view requested, std::string_view setting, std::span<const std::string> desktop,
                          const std::function<bool(LanguageId)>& hasFile);

} // namespace quorvel

/*
 * Picks the language of the texts and the plural form for a number. A locale name is split into
 * language, script and territory and looked up in two tables, first with its territory and then by
 * language alone. The id found goes to NearestLanguage(), which asks the caller's hasFile about
 * the id itself and then about its relatives. ChooseLanguage() runs both steps for each source in
 * turn until one gives an id other than 0. The code keeps no state; 0 means "no language"
 * throughout.
 */
#include "text/language_choice.h"

#include <algorithm>
#include <cctype>

namespace quorvel {

namespace {

struct LocaleId {
    std::string_view name; ///< "ll" or "ll_CC", lower-case language, upper-case territory
    LanguageId id;
};

/// Territories whose language id differs from the language's first one.
constexpr LocaleId TERRITORY_IDS[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"en_ZA", 0x1C09}, {"en_JM", 0x2009}, {"en_BZ", 0x2809}, {"en_TT", 0x2C09}, {"en_ZW", 0x3009}, {"en_PH", 0x3409},
    {"en_IN", 0x4009}, {"en_MY", 0x4409}, {"en_SG", 0x4809}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
    {"de_LI", 0x1407}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A}, {"es_PA", 0x180A}, {"es_DO", 0x1C0A},
    {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A}, {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A},
    {"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_US", 0x540A}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"sv_SE", 0x041D}, {"sv_FI", 0x081D},
    {"ar_SA", 0x0401}, {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_AE", 0x3801}, {"sr_RS", 0x241A}, {"ms_MY", 0x043E},
};

/// The id used for a language without territory (or with one not listed above); the first entry
/// of a language is its main variety.
constexpr LocaleId LANGUAGE_IDS[] = {
    {"ar", 0x0401}, {"bg", 0x0402},  {"ca", 0x0403}, {"zh", 0x0804}, {"cs", 0x0405}, {"da", 0x0406}, {"de", 0x0407},
    {"el", 0x0408}, {"en", 0x0409},  {"es", 0x0C0A}, {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D}, {"hu", 0x040E},
    {"is", 0x040F}, {"it", 0x0410},  {"ja", 0x0411}, {"ko", 0x0412}, {"nl", 0x0413}, {"nb", 0x0414}, {"no", 0x0414},
    {"nn", 0x0814}, {"pl", 0x0415},  {"pt", 0x0416}, {"ro", 0x0418}, {"ru", 0x0419}, {"hr", 0x041A}, {"sk", 0x041B},
    {"sq", 0x041C}, {"sv", 0x041D},  {"th", 0x041E}, {"tr", 0x041F}, {"ur", 0x0420}, {"id", 0x0421}, {"uk", 0x0422},
    {"be", 0x0423}, {"sl", 0x0424},  {"et", 0x0425}, {"lv", 0x0426}, {"lt", 0x0427}, {"fa", 0x0429}, {"vi", 0x042A},
    {"hy", 0x042B}, {"eu", 0x042D},  {"mk", 0x042F}, {"af", 0x0436}, {"ka", 0x0437}, {"hi", 0x0439}, {"ms", 0x043E},
    {"kk", 0x043F}, {"sw", 0x0441},  {"bn", 0x0445}, {"ta", 0x0449}, {"te", 0x044A}, {"mr", 0x044E}, {"gl", 0x0456},
    {"sr", 0x241A}, {"fil", 0x0464}, {"ga", 0x083C}, {"cy", 0x0452},
};

constexpr LanguageId TRADITIONAL_CHINESE = 0x0404;
constexpr LanguageId SIMPLIFIED_CHINESE = 0x0804;

/// Chinese of Hong Kong, Macao and Singapore read the texts of Taiwan or of the mainland, whose
/// script they share, before those of the language's main variety.
struct ScriptSibling {
    LanguageId id;
    LanguageId sameScript;
};
constexpr ScriptSibling CHINESE_SCRIPTS[] = {
    {0x0C04, TRADITIONAL_CHINESE},
    {0x1404, TRADITIONAL_CHINESE},
    {0x1004, SIMPLIFIED_CHINESE},
};

// The low ten bits of a language id name the language, the bits above them the variety: 0x0407 and
// 0x0C07 both give 0x07, German.
constexpr LanguageId PrimaryLanguage(LanguageId id) {
    return id & 0x3FF;
}

// The comparison is exact, so names must come in the tables' case, which Lower() and Upper() see
// to. No entry has the id 0, so 0 can stand for "not found".
LanguageId Find(const auto& table, std::string_view name) {
    for (const LocaleId& entry : table) {
        if (entry.name == name) {
            return entry.id;
        }
    }
    return 0;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The parameter is an unsigned char because std::tolower() is undefined for negative values,
    // which bytes from 0x80 up would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool AllLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

/// Chinese named by its script ("zh-Hant", "zh-Hans-SG"): the territory when it writes that script,
/// else the script's main territory.
LanguageId ChineseOfScript(std::string_view script, std::string_view territory) {
    // An empty territory looks up "zh_", which is not in the table, and gives 0.
    const LanguageId inTerritory = Find(TERRITORY_IDS, "zh_" + std::string(territory));
    // The caller lets only "hant" and "hans" through, in lower case, so anything but "hant" is
    // simplified here.
    const bool traditional = script == "hant";
    const bool territoryTraditional =
        inTerritory == TRADITIONAL_CHINESE ||
        std::any_of(std::begin(CHINESE_SCRIPTS), std::end(CHINESE_SCRIPTS), [&](const ScriptSibling& sibling) {
            return sibling.id == inTerritory && sibling.sameScript == TRADITIONAL_CHINESE;
        });
    // "zh-Hant-HK" keeps Hong Kong's 0x0C04, as both are traditional; "zh-Hans-HK" contradicts its
    // territory and gets 0x0804; "zh-Hans-SG" keeps 0x1004.
    if (inTerritory != 0 && territoryTraditional == traditional) {
        return inTerritory;
    }
    return traditional ? TRADITIONAL_CHINESE : SIMPLIFIED_CHINESE;
}

} // namespace

LanguageId LanguageIdFromLocale(std::string_view locale) {
    // Drops the encoding and the modifier: "en_GB.UTF-8" becomes "en_GB". Without either,
    // find_first_of() gives npos and the whole name stays.
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    if (base == "C" || base == "POSIX") {
        return ENGLISH_LANGUAGE;
    }
    // language[_-]script?[_-]territory?: a script has four letters, a territory two letters or three
    // digits.
    std::string language;
    std::string script;
    std::string territory;
    std::size_t start = 0;
    // The last piece ends at base.size(), which puts start one past it and ends the loop. The
    // comparison is <= so that an empty name still runs once, with an empty language, and a
    // trailing separator yields one harmless empty piece.
    for (int part = 0; start <= base.size(); ++part) {
        std::size_t end = base.find_first_of("_-", start);
        if (end == std::string_view::npos) {
            end = base.size();
        }
        const std::string_view piece = base.substr(start, end - start);
        if (part == 0) {
            language = Lower(piece);
        } else if (piece.size() == 4 && AllLetters(piece) && script.empty() && territory.empty()) {
            // A script is accepted only before the territory: "zh-Hant-TW" gives "zh", "hant" and
            // "TW".
            script = Lower(piece);
        } else if (territory.empty()) {
            // Pieces after the territory, such as variants, match no branch and are ignored.
            territory = Upper(piece);
        }
        start = end + 1;
    }
    if (language.empty()) {
        return 0;
    }
    // For other languages the script plays no part: "sr-Latn-RS" is looked up as "sr_RS".
    if (language == "zh" && (script == "hant" || script == "hans")) {
        return ChineseOfScript(script, territory);
    }
    if (!territory.empty()) {
        // A territory not in the table falls through to the language alone: "es_419" finds no
        // "es_419" and ends as 0x0C0A.
        if (LanguageId id = Find(TERRITORY_IDS, language + "_" + territory)) {
            return id;
        }
    }
    return Find(LANGUAGE_IDS, language);
}

// Tries the candidates from nearest to farthest and returns only an id that hasFile accepted, or
// 0. The early return for 0 keeps hasFile from being asked about an id that names no language.
LanguageId NearestLanguage(LanguageId id, const std::function<bool(LanguageId)>& hasFile) {
    if (id == 0) {
        return 0;
    }
    if (hasFile(id)) {
        return id;
    }
    // When the sibling has no file either, the search goes on below: 0x0C04 tries 0x0404 here and
    // then 0x0804, the table's entry for "zh".
    for (const ScriptSibling& sibling : CHINESE_SCRIPTS) {
        if (sibling.id == id && hasFile(sibling.sameScript)) {
            return sibling.sameScript;
        }
    }
    for (const LocaleId& entry : LANGUAGE_IDS) {
        // The first entry with the same primary language decides, so the order of LANGUAGE_IDS
        // matters. Austrian 0x0C07 leads to 0x0407. An entry equal to `id` is not asked about
        // again, because hasFile has already refused it.
        if (PrimaryLanguage(entry.id) == PrimaryLanguage(id)) {
            return entry.id != id && hasFile(entry.id) ? entry.id : 0;
        }
    }
    return 0;
}

// Switches on the primary language, so that the varieties of a language share a rule: 0x0416 and
// 0x0816 both reach case 0x16.
PluralCategory PluralCategoryOf(LanguageId language, std::uint64_t n) {
    const std::uint64_t lastDigit = n % 10;
    const std::uint64_t lastTwo = n % 100;
    switch (PrimaryLanguage(language)) {
    case 0x04: // Chinese
    case 0x11: // Japanese
    case 0x12: // Korean
        return PluralCategory::Other;
    case 0x0C: // French
    case 0x16: // Portuguese
        return n <= 1 ? PluralCategory::One : PluralCategory::Other;
    case 0x15: // Polish
        if (n == 1) {
            return PluralCategory::One;
        }
        // The last two digits take out 12 to 14: 3, 22 and 104 are Few, while 12 and 112 are Many.
        // 21 is Many as well, since in Polish only 1 itself is One.
        return lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14) ? PluralCategory::Few
                                                                                  : PluralCategory::Many;
    case 0x19: // Russian
    case 0x22: // Ukrainian
        // Unlike Polish, 21 and 101 are One here; 11 and 111 are kept out by the last two digits
        // and end as Many.
        if (lastDigit == 1 && lastTwo != 11) {
            return PluralCategory::One;
        }
        return lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14) ? PluralCategory::Few
                                                                                  : PluralCategory::Many;
    default:
        return n == 1 ? PluralCategory::One : PluralCategory::Other;
    }
}

// An empty suffix tells the caller that there is no separate form to look for and the plain key is
// the right one.
std::string_view PluralKeySuffix(PluralCategory category) {
    switch (category) {
    case PluralCategory::One:
        return "@one";
    case PluralCategory::Few:
        return "@few";
    case PluralCategory::Many:
        return "@many";
    case PluralCategory::Other:
        break;
    }
    return {};
}

LanguageId ChooseLanguage(std::string_view requested, std::string_view setting, std::span<const std::string> desktop,
                          const std::function<bool(LanguageId)>& hasFile) {
    // A name that is unknown, or whose language has no file near it, does not end the search but
    // gives way to the next source.
    for (std::string_view chosen : {requested, setting}) {
        if (const LanguageId id = NearestLanguage(LanguageIdFromLocale(chosen), hasFile)) {
            return id;
        }
    }
    // With {"ja_JP", "de_AT"} and only a file for 0x0407, Japanese yields 0 and Austrian German
    // then settles on 0x0407.
    for (const std::string& name : desktop) {
        if (const LanguageId id = NearestLanguage(LanguageIdFromLocale(name), hasFile)) {
            return id;
        }
    }
    // English is returned without asking hasFile, so callers must be ready for a language that has
    // no file.
    return ENGLISH_LANGUAGE;
}

} // namespace quorvel

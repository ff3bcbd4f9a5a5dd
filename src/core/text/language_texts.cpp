#include "text/language_texts.h"

#include "text/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace quorvel {

namespace {

struct LocaleId {
    std::string_view name; ///< "ll" or "ll_CC", lower-case language, upper-case territory
    std::uint32_t id;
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

/// The id used for a language without territory (or with one not listed above).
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

std::uint32_t Find(const auto& table, std::string_view name) {
    for (const LocaleId& entry : table) {
        if (entry.name == name) {
            return entry.id;
        }
    }
    return 0;
}

} // namespace

std::uint32_t LanguageIdFromLocale(std::string_view locale) {
    size_t end = locale.find_first_of(".@");
    std::string_view base = locale.substr(0, end);
    if (base == "C" || base == "POSIX") {
        return 0x0409;
    }
    size_t underscore = base.find('_');
    std::string language(base.substr(0, underscore));
    std::string territory(underscore == std::string_view::npos ? std::string_view() : base.substr(underscore + 1));
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (language.empty()) {
        return 0;
    }
    if (!territory.empty()) {
        if (std::uint32_t id = Find(TERRITORY_IDS, language + "_" + territory)) {
            return id;
        }
    }
    return Find(LANGUAGE_IDS, language);
}

std::uint32_t SystemLanguageId(const Environment& env) {
    for (std::string_view variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (env.Has(variable)) {
            return LanguageIdFromLocale(env.Get(variable));
        }
    }
    return 0x0409;
}

LanguageTexts::LanguageTexts(const AppPaths& paths, SettingsStore& settings, const Environment& env)
    : programFolder(paths.programFolder)
    , settings(settings)
    , systemLanguage(SystemLanguageId(env)) {}

std::uint32_t LanguageTexts::GetLanguageId() const {
    std::int64_t stored = settings.ReadInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 0);
    if (stored > 0 && stored <= 0xFFFFFFFF) {
        return static_cast<std::uint32_t>(stored);
    }
    std::uint32_t id = systemLanguage;
    for (const LanguageAlias& alias : LanguageAliases) {
        if (alias.systemId == id) {
            id = alias.useId;
            break;
        }
    }
    bool known =
        id != 0 && std::find(LanguageTable.begin(), LanguageTable.begin() + 3, id) != LanguageTable.begin() + 3;
    if (!known) {
        id = 0x0409;
    }
    // Without a writable store the language is decided again at every call, from the same inputs.
    settings.WriteInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, id);
    return id;
}

int LanguageTexts::GetLanguageIndex() const {
    std::uint32_t id = GetLanguageId();
    for (int slot = 0; slot < 3; ++slot) {
        if (LanguageTable[slot] != 0 && LanguageTable[slot] == id) {
            return slot;
        }
    }
    return 0;
}

std::filesystem::path LanguageTexts::LangFilePath(int index) const {
    if (index < 0 || index >= static_cast<int>(LanguageTable.size())) {
        index = 0;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Lang%04X.ini", LanguageTable[index]);
    return programFolder / name;
}

std::string LanguageTexts::MissingFileReport() const {
    const std::filesystem::path file = LangFilePath(GetLanguageIndex());
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    char id[16];
    std::snprintf(id, sizeof id, "0x%04X", static_cast<unsigned>(GetLanguageId()));
    return "no language file: looked for " + file.string() + " (language " + id + "); every text reads " +
           std::string(LANG_ERROR_TEXT);
}

std::string LanguageTexts::LangText(std::string_view section, std::string_view key, int index) const {
    std::string value;
    if (!files.Lookup(LangFilePath(index), section, key, value)) {
        return std::string(LANG_ERROR_TEXT);
    }
    if (value.size() > LANG_TEXT_MAX_CHARS) {
        value.resize(Utf8PrefixBytes(value, LANG_TEXT_MAX_CHARS));
    }
    return value;
}

std::string LanguageTexts::LangText(std::string_view section, std::string_view key) const {
    return LangText(section, key, GetLanguageIndex());
}

std::string LanguageTexts::ModeName(int mode) const {
    return LangText(SECTION_MODE, std::to_string(mode));
}

} // namespace quorvel

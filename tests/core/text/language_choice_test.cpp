// The rules that pick the language: locale names, the desktop's order, the nearest language with a
// file, who wins, and the plural categories.
#include "text/language_choice.h"

#include "platform/environment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// A Windows id holds the language in its low ten bits and the region above them: en_GB is 2 << 10
// | 0x09, which is 0x0809. An unknown region gives the main variety (en_XX is 0x0409), a script
// outranks a region that contradicts it (zh-Hans-TW is 0x0804), and 0 means no known language; C
// and POSIX count as English.
TEST(LanguageIdFromLocale, TurnsLocaleNamesIntoWindowsIds) {
    const std::pair<const char*, LanguageId> cases[] = {
        // POSIX names, as LANG holds them
        {"en_US.UTF-8", 0x0409},
        {"en_GB.UTF-8", 0x0809},
        {"en_AU", 0x0C09},
        {"en_IE.UTF-8@euro", 0x1809},
        {"de_DE.UTF-8", 0x0407},
        {"de_CH", 0x0807},
        {"de", 0x0407},
        {"fr_CA.UTF-8", 0x0C0C},
        {"zh_CN.GB2312", 0x0804},
        {"zh_TW.UTF-8", 0x0404},
        {"zh_HK", 0x0C04},
        {"zh", 0x0804},
        {"ja_JP.eucJP", 0x0411},
        {"pt_BR", 0x0416},
        {"uk_UA.UTF-8", 0x0422},
        {"sr_RS@latin", 0x241A},
        {"EN_gb", 0x0809},
        {"en_XX", 0x0409},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        // BCP 47 names, as Qt's locale lists them
        {"de-DE", 0x0407},
        {"de-Latn-DE", 0x0407},
        {"ja-Jpan-JP", 0x0411},
        {"ko-Kore-KR", 0x0412},
        {"pt-BR", 0x0416},
        {"es-419", 0x0C0A},
        {"zh-Hant-TW", 0x0404},
        {"zh-Hant", 0x0404},
        {"zh-Hant-HK", 0x0C04},
        {"zh-Hans", 0x0804},
        {"zh-Hans-CN", 0x0804},
        {"zh-Hans-SG", 0x1004},
        {"zh-Hans-TW", 0x0804},
        {"zh-Hant-CN", 0x0404},
        // nothing known
        {"eo-001", 0},
        {"xx_YY", 0},
        {"", 0},
        {"_US", 0},
        {"-", 0},
    };
    for (auto [locale, id] : cases) {
        EXPECT_EQ(LanguageIdFromLocale(locale), id) << locale;
    }
}

// A variable listed with an empty value is set, unlike one left out. The languages are expected as
// written, encoding included, since turning them into ids is not the work of PreferredLanguages().
struct DesktopCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    std::vector<std::string> languages;
};

// LANGUAGE is split at its colons and replaces the locale: with fr_FR:pt_BR the ko_KR of LC_ALL is
// gone from the result. The locale returns only when no entry is left. Unlike in GNU gettext, the
// list counts under the C locale too.
TEST(PreferredLanguages, LanguageThenLcAllThenLcMessagesThenLang) {
    const DesktopCase cases[] = {
        {"nothing set", {}, {}},
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
        {"LC_MESSAGES before LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
        {"LC_ALL before both",
         {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}},
         {"ko_KR.UTF-8"}},
        {"an empty LC_ALL counts as unset", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, {"de_DE.UTF-8"}},
        {"LANGUAGE's list replaces the locale",
         {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}, {"LANGUAGE", "fr_FR:pt_BR"}},
         {"fr_FR", "pt_BR"}},
        {"LANGUAGE also under the C locale", {{"LC_ALL", "C"}, {"LANGUAGE", "uk"}}, {"uk"}},
        {"empty entries of LANGUAGE are passed over", {{"LANG", "de_DE"}, {"LANGUAGE", "::ja::"}}, {"ja"}},
        {"a LANGUAGE of empty entries leaves the locale", {{"LANG", "de_DE"}, {"LANGUAGE", ":"}}, {"de_DE"}},
    };
    for (const DesktopCase& c : cases) {
        // A new Environment for each row keeps earlier rows out; the first row relies on it
        // starting empty.
        Environment env;
        for (auto [name, value] : c.variables) {
            env.Set(name, value);
        }
        EXPECT_EQ(env.PreferredLanguages(), c.languages) << c.name;
    }
}

// The files a program folder has in the cases below: English, German, Brazilian Portuguese and both
// Chinese.
bool ShippedHere(LanguageId id) {
    static const std::set<LanguageId> files = {0x0409, 0x0407, 0x0416, 0x0804, 0x0404};
    return files.count(id) != 0;
}

// 0 tells the caller that no file suits; English is not put in its place here, as French shows.
// For Hong Kong, 0x0C04 has no file, so 0x0404 is taken for its script, although the main variety
// 0x0804 has a file too.
TEST(NearestLanguage, TheLanguageItselfThenTheSameScriptThenTheMainVariety) {
    const std::pair<LanguageId, LanguageId> cases[] = {
        {0x0407, 0x0407}, // German has its file
        {0x0C07, 0x0407}, // Austrian German reads German
        {0x0816, 0x0416}, // European Portuguese reads Brazilian
        {0x0809, 0x0409}, // British English reads English
        {0x0C04, 0x0404}, // Hong Kong reads Traditional Chinese, not the language's main variety
        {0x1404, 0x0404}, // so does Macao
        {0x1004, 0x0804}, // Singapore reads Simplified Chinese
        {0x0411, 0},      // no Japanese file
        {0x040C, 0},      // no French file
        {0, 0},
    };
    for (auto [id, nearest] : cases) {
        EXPECT_EQ(NearestLanguage(id, ShippedHere), nearest) << std::hex << id;
    }
    // Without Traditional Chinese, Hong Kong falls back to the language's main variety.
    const auto noTraditional = [](LanguageId id) { return id != 0x0404 && ShippedHere(id); };
    EXPECT_EQ(NearestLanguage(0x0C04, noTraditional), 0x0804u);
}

// An empty `requested` or `setting` means that this source names nothing; `desktop` is in order of
// preference.
struct ChoiceCase {
    const char* name;
    const char* requested;
    const char* setting;
    std::vector<std::string> desktop;
    LanguageId chosen;
};

// A source that leads to no file is passed over, so the desktop list ja, fr, pt_BR, de stops at
// 0x0416. English named by a source ends the search like another language: en_GB before de gives
// 0x0409, and German is not reached.
TEST(ChooseLanguage, CommandLineThenSettingThenDesktopThenEnglish) {
    const ChoiceCase cases[] = {
        {"the desktop's language", "", "", {"de_DE.UTF-8"}, 0x0407},
        {"Qt's list of the desktop's language", "", "", {"de-DE", "de-Latn-DE", "de"}, 0x0407},
        {"a desktop language without a file", "", "", {"ja_JP.UTF-8"}, 0x0409},
        {"the first desktop language with a file", "", "", {"ja", "fr", "pt_BR", "de"}, 0x0416},
        {"a near desktop language", "", "", {"de_AT.UTF-8"}, 0x0407},
        {"no desktop language", "", "", {}, 0x0409},
        {"the C locale", "", "", {"C"}, 0x0409},
        {"English asked for by the desktop first", "", "", {"en_GB", "de"}, 0x0409},
        {"the setting wins over the desktop", "", "pt_BR", {"de_DE.UTF-8"}, 0x0416},
        {"the setting as BCP 47", "", "zh-Hant", {"de_DE.UTF-8"}, 0x0404},
        {"the command line wins over both", "zh_CN", "pt_BR", {"de_DE.UTF-8"}, 0x0804},
        {"English on the command line", "en", "pt_BR", {"de_DE.UTF-8"}, 0x0409},
        {"a setting without a file leaves the desktop", "", "ja", {"de_DE.UTF-8"}, 0x0407},
        {"a setting of no language leaves the desktop", "", "klingon", {"de_DE.UTF-8"}, 0x0407},
        {"a command line without a file leaves the setting", "ja", "pt", {"de_DE.UTF-8"}, 0x0416},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(ChooseLanguage(c.requested, c.setting, c.desktop, ShippedHere), c.chosen) << c.name;
    }
}

// The rule goes by the language and not by the region: 0x0819 treats 21 as 0x0419 does.
TEST(PluralCategoryOf, FollowsEachLanguagesRule) {
    using enum PluralCategory;
    struct Case {
        LanguageId language;
        std::uint64_t n;
        PluralCategory category;
    };
    // The numbers sit where the rules part. 21 is One in Russian but Many in Polish. 12 is Many
    // although 2 is Few, and 112 follows 12, because the last two digits count; 8192 ends in 92
    // and is Few again. French and Brazilian Portuguese take 0 as One, while Japanese has Other
    // even for 1.
    const Case cases[] = {
        {0x0409, 1, One},     {0x0409, 0, Other},    {0x0409, 2, Other},  {0x0409, 21, Other}, {0x0407, 1, One},
        {0x0407, 100, Other}, {0x0C0A, 1, One},      {0x0410, 2, Other},  {0x040C, 0, One},    {0x040C, 1, One},
        {0x040C, 2, Other},   {0x0416, 0, One},      {0x0416, 2, Other},  {0x0411, 1, Other},  {0x0412, 1, Other},
        {0x0804, 1, Other},   {0x0404, 100, Other},  {0x0415, 1, One},    {0x0415, 2, Few},    {0x0415, 4, Few},
        {0x0415, 5, Many},    {0x0415, 12, Many},    {0x0415, 14, Many},  {0x0415, 21, Many},  {0x0415, 22, Few},
        {0x0415, 0, Many},    {0x0415, 112, Many},   {0x0415, 8192, Few}, {0x0419, 1, One},    {0x0419, 11, Many},
        {0x0419, 21, One},    {0x0419, 2, Few},      {0x0419, 13, Many},  {0x0419, 24, Few},   {0x0419, 5, Many},
        {0x0419, 0, Many},    {0x0419, 111, Many},   {0x0419, 101, One},  {0x0422, 1, One},    {0x0422, 3, Few},
        {0x0422, 100, Many},  {0x0422, 40000, Many}, {0x0C04, 2, Other},  {0x0819, 21, One},
    };
    for (const Case& c : cases) {
        // std::dec is needed after std::hex, or the 112 of a failed row would be told as 70.
        EXPECT_EQ(PluralCategoryOf(c.language, c.n), c.category) << std::hex << c.language << std::dec << " " << c.n;
    }
    // The suffixes are part of the keys in the language files, as in MACRO_ERR_MAX@few, so a
    // changed spelling would leave those entries unread. Other has none: the plain key is its
    // form.
    EXPECT_EQ(PluralKeySuffix(One), "@one");
    EXPECT_EQ(PluralKeySuffix(Few), "@few");
    EXPECT_EQ(PluralKeySuffix(Many), "@many");
    EXPECT_EQ(PluralKeySuffix(Other), "");
}

} // namespace
} // namespace quorvel

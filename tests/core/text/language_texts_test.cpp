#include "text/language_texts.h"

#include "language_fixture.h"
#include "model/keycodes.h"
#include "text/safe_format.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::LanguageFixture;
using test::WriteFile;

TEST(LanguageIdFromLocale, TurnsLocaleNamesIntoWindowsIds) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"en_US.UTF-8", 1033},
        {"en_GB.UTF-8", 2057},
        {"en_AU", 3081},
        {"en_IE.UTF-8@euro", 6153},
        {"de_DE.UTF-8", 1031},
        {"de_CH", 2055},
        {"de", 1031},
        {"fr_CA.UTF-8", 3084},
        {"zh_CN.GB2312", 2052},
        {"zh_TW.UTF-8", 1028},
        {"zh_HK", 3076},
        {"zh", 2052},
        {"ja_JP.eucJP", 1041},
        {"pt_BR", 1046},
        {"sr_RS@latin", 0x241A},
        {"EN_gb", 2057},
        {"en_XX", 1033},
        {"C", 1033},
        {"POSIX", 1033},
        {"C.UTF-8", 1033},
        {"xx_YY", 0},
        {"", 0},
        {"_US", 0},
    };
    for (auto [locale, id] : cases) {
        EXPECT_EQ(LanguageIdFromLocale(locale), id) << locale;
    }
}

TEST(SystemLanguageId, FollowsThePosixPrecedence) {
    Environment env;
    EXPECT_EQ(SystemLanguageId(env), 1033u);
    env.Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(SystemLanguageId(env), 1031u);
    env.Set("LC_MESSAGES", "en_GB.UTF-8");
    EXPECT_EQ(SystemLanguageId(env), 2057u);
    env.Set("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(SystemLanguageId(env), 1028u);
    env.Set("LC_ALL", "");
    EXPECT_EQ(SystemLanguageId(env), 2057u) << "an empty variable counts as unset";
}

struct FirstRunCase {
    const char* name;
    const char* locale;
    const char* storedBefore; ///< nullptr: no value
    std::uint32_t id;
    const char* storedAfter;
};

void PrintTo(const FirstRunCase& c, std::ostream* out) {
    *out << c.name;
}

class GetLanguageId : public ::testing::TestWithParam<FirstRunCase> {};

TEST_P(GetLanguageId, DecidesOnceAndKeepsWhatIsStored) {
    const FirstRunCase& c = GetParam();
    LanguageFixture fixture(c.locale);
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=Quorvel\n");
    if (c.storedBefore != nullptr) {
        ASSERT_EQ(fixture.settings->WriteString(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE,
                                                c.storedBefore),
                  1);
    }
    EXPECT_EQ(fixture.texts->GetLanguageId(), c.id);
    EXPECT_EQ(fixture.settings->ReadString(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, "none"),
              c.storedAfter);
    EXPECT_EQ(fixture.texts->GetLanguageIndex(), 0);
    // Every language in use today reads the English file.
    EXPECT_EQ(fixture.texts->LangText(SECTION_TEXT, "MAIN_CAPTION"), "Quorvel");
}

INSTANTIATE_TEST_SUITE_P(Cases, GetLanguageId,
                         ::testing::Values(FirstRunCase{"EnglishUkStores1033", "en_GB.UTF-8", nullptr, 1033, "1033"},
                                           FirstRunCase{"GermanStores1033", "de_DE.UTF-8", nullptr, 1033, "1033"},
                                           FirstRunCase{"ChineseHongKongAliasStores1033", "zh_HK.UTF-8", nullptr, 1033,
                                                        "1033"},
                                           FirstRunCase{"UnknownLanguageStores1033", "xx_YY", nullptr, 1033, "1033"},
                                           FirstRunCase{"Stored2052Stays", "de_DE.UTF-8", "2052", 2052, "2052"},
                                           FirstRunCase{"StoredZeroIsDecided", "en_GB.UTF-8", "0", 1033, "1033"},
                                           FirstRunCase{"StoredGarbageIsDecided", "de_DE.UTF-8", "abc", 1033, "1033"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetLanguageIdWithoutStore, DecidesEveryTimeAndStoresNothing) {
    LanguageFixture fixture("en_GB.UTF-8");
    WriteFile(fixture.root / "blocked", "x");
    SettingsStore blocked(fixture.root / "blocked/Quorvel/quorvel.ini");
    LanguageTexts texts(fixture.paths, blocked, fixture.env);
    EXPECT_EQ(texts.GetLanguageId(), 1033u);
    EXPECT_EQ(texts.GetLanguageId(), 1033u);
    EXPECT_EQ(texts.GetLanguageIndex(), 0);
}

class LangTextTest : public ::testing::Test {
protected:
    LanguageFixture fixture;
    LanguageTexts& texts = *fixture.texts;
};

TEST_F(LangTextTest, PresentEmptyAndMissingKeys) {
    fixture.WriteLanguageFile("[TEXT]\n"
                              "MAIN_CAPTION=Quorvel\n"
                              "EMPTY_TEXT=\n"
                              "[LIGHT]\n"
                              "Speed=Speed\n"
                              "[MODE]\n"
                              "20=Custom\n");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION"), "Quorvel");
    EXPECT_EQ(texts.Text("main_caption"), "Quorvel");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "EMPTY_TEXT"), "");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "NO_SUCH_KEY"), "#Error");
    EXPECT_EQ(texts.LangText(SECTION_LIGHT, "MAIN_CAPTION"), "#Error");
    EXPECT_EQ(texts.LangText(SECTION_LIGHT, "Speed"), "Speed");
    EXPECT_EQ(texts.ModeName(20), "Custom");
    EXPECT_EQ(texts.ModeName(19), "#Error");
}

TEST_F(LangTextTest, LanguageIndexChoosesTheFile) {
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=Quorvel\n");
    const fs::path english = fixture.paths.programFolder / "Lang0409.ini";
    EXPECT_EQ(texts.LangFilePath(0), english);
    EXPECT_EQ(texts.LangFilePath(4), english) << "an index of 4 or more uses slot 0";
    EXPECT_EQ(texts.LangFilePath(-1), english);
    EXPECT_EQ(texts.LangFilePath(1), fixture.paths.programFolder / "Lang0000.ini");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION", 7), "Quorvel");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION", 1), "#Error") << "slot 1 holds no language";

    fs::remove(english);
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION"), "#Error");
}

TEST_F(LangTextTest, LongTextsAreCutTo259Characters) {
    std::string ascii(400, 'a');
    std::string accented;
    for (int i = 0; i < 300; ++i) {
        accented += "é";
    }
    fixture.WriteLanguageFile("[TEXT]\nASCII=" + ascii + "\nACCENTED=" + accented + "\nEXACT=" + ascii.substr(0, 259) +
                              "\n");
    EXPECT_EQ(texts.Text("ASCII"), ascii.substr(0, 259));
    std::string cut = texts.Text("ACCENTED");
    EXPECT_EQ(Utf8Length(cut), 259u);
    EXPECT_EQ(cut.size(), 518u) << "a character is never split";
    EXPECT_EQ(texts.Text("EXACT").size(), 259u);
}

TEST_F(LangTextTest, EditsTakeEffectWithoutReparsingAnUnchangedFile) {
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=First\n");
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(texts.Text("MAIN_CAPTION"), "First");
    }
    EXPECT_EQ(texts.ParseCount(), 1u);

    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=Second, longer\n");
    EXPECT_EQ(texts.Text("MAIN_CAPTION"), "Second, longer");
    EXPECT_EQ(texts.ParseCount(), 2u);

    // A changed stored language is used by the next lookup as well.
    ASSERT_EQ(fixture.settings->WriteInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 2052), 1);
    EXPECT_EQ(texts.GetLanguageId(), 2052u);
    EXPECT_EQ(texts.Text("MAIN_CAPTION"), "Second, longer");
}

// A missing language file is told with the file that was looked for; a stored language without a
// file of its own looks for the English one.
TEST(LanguageFileReport, NamesTheFileLookedForWhenItIsMissing) {
    LanguageFixture fixture;
    const std::string expected = (fixture.paths.programFolder / "Lang0409.ini").string();
    EXPECT_NE(fixture.texts->MissingFileReport().find(expected), std::string::npos);
    EXPECT_NE(fixture.texts->MissingFileReport().find("0x0409"), std::string::npos);
    fixture.settings->WriteInt(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_ID_VALUE, 2052);
    EXPECT_NE(fixture.texts->MissingFileReport().find(expected), std::string::npos);
    EXPECT_NE(fixture.texts->MissingFileReport().find("0x0804"), std::string::npos);
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=Quorvel\n");
    EXPECT_EQ(fixture.texts->MissingFileReport(), "");
}

TEST_F(LangTextTest, HostileLanguageFileCannotHurt) {
    std::string hostile = "[TEXT]\n"
                          "UNKNOWN_KEY=%s%n%p%x%d%s%n\n"
                          "MACRO_ERR_MAX=%n%n%n%d%d%s\n"
                          "PROFILE_FORMAT_ERROR=%d%p%s%s%n\n"
                          "WIDE=%99999999d\n"
                          "LONG=" +
                          std::string(1 << 20, 'x') +
                          "\n"
                          "[[[]]]\n"
                          "=\n"
                          "[TEXT\n"
                          "NOVALUE\n";
    std::mt19937 random(20261215);
    for (int i = 0; i < 65536; ++i) {
        hostile.push_back(static_cast<char>(random() & 0xFF));
    }
    fixture.WriteLanguageFile(hostile);

    EXPECT_EQ(FillNumber(texts.Text("UNKNOWN_KEY"), 0x12A), "%s%n%p12a%d%s%n");
    EXPECT_EQ(FillNumber(texts.Text("MACRO_ERR_MAX"), 100), "%n%n%n100%d%s");
    EXPECT_EQ(FillString(texts.Text("PROFILE_FORMAT_ERROR"), "/x.ktp"), "%d%p/x.ktp%s%n");
    EXPECT_EQ(FillNumber(texts.Text("WIDE"), 1), "%99999999d");
    EXPECT_EQ(texts.Text("LONG").size(), LANG_TEXT_MAX_CHARS);
    EXPECT_EQ(KeyNameOf(texts, 0x12A), "%s%n%p12a%d%s%n");

    // Garbage anywhere in the file: every lookup still answers with a bounded text.
    for (const char* key : {"UNKNOWN_KEY", "NOVALUE", "", "[[[", "x"}) {
        EXPECT_LE(Utf8Length(texts.Text(key)), LANG_TEXT_MAX_CHARS);
    }
    std::string garbage;
    for (int i = 0; i < 65536; ++i) {
        garbage.push_back(static_cast<char>(random() & 0xFF));
    }
    fixture.WriteLanguageFile(garbage);
    for (int i = 0; i < 64; ++i) {
        std::string text = texts.Text("K" + std::to_string(i));
        EXPECT_LE(Utf8Length(text), LANG_TEXT_MAX_CHARS);
        EXPECT_LE(FillNumber(text, i).size(), text.size() + 1000);
        EXPECT_LE(FillString(text, "v").size(), text.size() + 1000);
    }
}

} // namespace
} // namespace quorvel

/*
 * Runs LanguageTexts on files in a temporary folder and checks which language a lookup answers in,
 * what it falls back on and when it sees a change. Both test classes hold a LanguageFixture, whose
 * WriteLanguageFile() waits until its own texts have been told of the new file, so the next line
 * can look something up. Settings written through the fixture's store need no such wait. Tests
 * that want another desktop or command line build a further LanguageTexts on the same paths and
 * settings.
 */
#include "text/language_texts.h"

#include "language_fixture.h"
#include "model/keycodes.h"
#include "text/safe_format.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::LanguageFixture;
using test::WriteFile;

/// A program folder with English, German and Japanese files, each naming itself.
class LanguageInForce : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=English\n");
        fixture.WriteLanguageFile(0x0407, "[TEXT]\nMAIN_CAPTION=Deutsch\n");
        fixture.WriteLanguageFile(0x0411, "[TEXT]\nMAIN_CAPTION=日本語\n");
    }
    /// The texts of the fixture's folder with the desktop of `env` and `requested` on the command line.
    std::unique_ptr<LanguageTexts> Texts(const Environment& env, const std::string& requested = "") {
        LanguageSources sources = LanguageSources::Desktop(env);
        sources.requested = requested;
        return std::make_unique<LanguageTexts>(fixture.paths, *fixture.settings, std::move(sources));
    }
    // WriteString() answers 1 for a written value. A failed ASSERT leaves only this helper: the
    // test is marked as failed, but its caller goes on with the old setting.
    void Store(std::string_view name, std::string_view value) {
        ASSERT_EQ(fixture.settings->WriteString(SettingsStore::GENERAL_SECTION, name, value), 1);
    }

    LanguageFixture fixture;
};

TEST_F(LanguageInForce, FirstStartFollowsTheDesktopAndStoresNothing) {
    const struct {
        const char* lang;
        LanguageId id;
        const char* caption;
    } cases[] = {
        {"de_DE.UTF-8", 0x0407, "Deutsch"},
        {"de_AT.UTF-8", 0x0407, "Deutsch"},
        {"ja_JP.UTF-8", 0x0411, "日本語"},
        {"en_GB.UTF-8", 0x0409, "English"},
        {"fr_FR.UTF-8", 0x0409, "English"},
        {"C.UTF-8", 0x0409, "English"},
        {"", 0x0409, "English"},
    };
    for (const auto& c : cases) {
        Environment env;
        env.Set("LANG", c.lang);
        const auto texts = Texts(env);
        EXPECT_EQ(texts->GetLanguageId(), c.id) << c.lang;
        EXPECT_EQ(texts->Text("MAIN_CAPTION"), c.caption) << c.lang;
    }
    EXPECT_FALSE(fs::exists(fixture.settings->File())) << "deciding the language writes no setting";
}

// Every first start of earlier versions stored English without asking: such an id, and any other
// stored the same way, is no choice of the user's.
TEST_F(LanguageInForce, AStoredIdIsNoChoice) {
    // Read as decimal ids, 1033 is 0x0409, 1031 is 0x0407 and 2052 is 0x0804. If the value
    // counted, 1031 would turn the Japanese desktop's caption into Deutsch; the choice is read
    // from LANGUAGE_VALUE, a different name in the same section.
    for (const char* stored : {"1033", "1031", "2052", "0", "abc"}) {
        Store(SettingsStore::LANGUAGE_ID_VALUE, stored);
        Environment german;
        german.Set("LANG", "de_DE.UTF-8");
        EXPECT_EQ(Texts(german)->Text("MAIN_CAPTION"), "Deutsch") << stored;
        Environment japanese;
        japanese.Set("LC_MESSAGES", "ja_JP.UTF-8");
        EXPECT_EQ(Texts(japanese)->Text("MAIN_CAPTION"), "日本語") << stored;
        EXPECT_EQ(Texts(Environment())->Text("MAIN_CAPTION"), "English") << stored;
    }
}

TEST_F(LanguageInForce, TheSettingAndTheCommandLineWinOverTheDesktop) {
    Environment german;
    german.Set("LANG", "de_DE.UTF-8");
    const auto texts = Texts(german);
    Store(SettingsStore::LANGUAGE_VALUE, "ja");
    EXPECT_EQ(texts->GetLanguageId(), 0x0411u);
    EXPECT_EQ(texts->Text("MAIN_CAPTION"), "日本語") << "a changed setting counts at the next lookup";
    Store(SettingsStore::LANGUAGE_VALUE, "en_US");
    EXPECT_EQ(texts->Text("MAIN_CAPTION"), "English");
    // A setting the program has no file for, or that names no language, leaves the desktop's.
    for (const char* unusable : {"fr", "klingon", ""}) {
        // The usable value before these was en_US. Getting German shows that an unusable setting
        // hands over to the desktop and that the last usable one is not remembered.
        Store(SettingsStore::LANGUAGE_VALUE, unusable);
        EXPECT_EQ(texts->Text("MAIN_CAPTION"), "Deutsch") << unusable;
    }

    Store(SettingsStore::LANGUAGE_VALUE, "en");
    EXPECT_EQ(Texts(german, "ja_JP")->Text("MAIN_CAPTION"), "日本語");
    EXPECT_EQ(Texts(german, "fr")->Text("MAIN_CAPTION"), "English") << "without French the setting decides";

    // The command-line tool speaks English whatever is wanted.
    Store(SettingsStore::LANGUAGE_VALUE, "ja");
    LanguageTexts english(fixture.paths, *fixture.settings, LanguageSources::EnglishOnly());
    EXPECT_EQ(english.GetLanguageId(), ENGLISH_LANGUAGE);
    EXPECT_EQ(english.Text("MAIN_CAPTION"), "English");
}

// A key is looked for in the nearest file, then in the English one, and then #Error is the answer.
// Passing the id takes the setting and the desktop out of it. EMPTY_GERMAN is found in the German
// file with an empty value, so the English "full" is not used.
TEST_F(LanguageInForce, ALanguagesTextComesFromTheNearestFileAndMissingKeysFromEnglish) {
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=English\nONLY_ENGLISH=Only English\nEMPTY_GERMAN=full\n");
    fixture.WriteLanguageFile(0x0407, "[TEXT]\nMAIN_CAPTION=Deutsch\nEMPTY_GERMAN=\n");
    const LanguageTexts& texts = *fixture.texts;
    EXPECT_EQ(texts.LangFilePath(0x0407), fixture.paths.programFolder / "Lang0407.ini");
    EXPECT_EQ(texts.LangFilePath(0x0C0A), fixture.paths.programFolder / "Lang0C0A.ini");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION", 0x0407), "Deutsch");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION", 0x0807), "Deutsch") << "Swiss German reads German";
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION", 0x040C), "English") << "no French file";
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION", 0), "English");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "ONLY_ENGLISH", 0x0407), "Only English");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "EMPTY_GERMAN", 0x0407), "") << "an empty text is a text";
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "NOWHERE", 0x0407), "#Error");
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION", 0x0411), "日本語");

    ASSERT_TRUE(fixture.AfterNotice([&] { fs::remove(texts.LangFilePath(ENGLISH_LANGUAGE)); }));
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "ONLY_ENGLISH", 0x0407), "#Error");
    // No id means the language in force, English. The German and Japanese files also have this key
    // but do not step in for a missing English file.
    EXPECT_EQ(texts.LangText(SECTION_TEXT, "MAIN_CAPTION"), "#Error") << "the fixture's desktop is English";
}

// The number picks a category, and a file without that form answers with its plain key: 2 is Few
// in Russian, there is no @few, so the plain text comes back. Polish 100 is Many and ends the same
// way, and -2 counts like 2. The German file of SetUp() lacks the key, so English answers.
TEST_F(LanguageInForce, CountedTextsTakeTheFormOfTheirNumber) {
    fixture.WriteLanguageFile("[TEXT]\nMACRO_ERR_MAX=at most %d macros\n");
    fixture.WriteLanguageFile(0x0419, "[TEXT]\n"
                                      "MACRO_ERR_MAX=не более %d макросов\n"
                                      "MACRO_ERR_MAX@one=не более %d макроса\n");
    fixture.WriteLanguageFile(0x0415, "[TEXT]\n"
                                      "MACRO_ERR_MAX=najwyżej %d makr\n"
                                      "MACRO_ERR_MAX@one=najwyżej %d makro\n"
                                      "MACRO_ERR_MAX@few=najwyżej %d makra\n");
    const struct {
        const char* language;
        std::int64_t count;
        const char* text;
    } cases[] = {
        {"ru", 1, "не более %d макроса"},    {"ru", 21, "не более %d макроса"}, {"ru", 2, "не более %d макросов"},
        {"ru", 100, "не более %d макросов"}, {"pl", 1, "najwyżej %d makro"},    {"pl", 3, "najwyżej %d makra"},
        {"pl", 100, "najwyżej %d makr"},     {"pl", -2, "najwyżej %d makra"},   {"en", 1, "at most %d macros"},
        {"de", 1, "at most %d macros"},
    };
    for (const auto& c : cases) {
        Store(SettingsStore::LANGUAGE_VALUE, c.language);
        // The %d is still in the result: CountedText() chooses the form, and filling in the number
        // is left to the caller.
        EXPECT_EQ(fixture.texts->CountedText("MACRO_ERR_MAX", c.count), c.text) << c.language << " " << c.count;
    }
}

class LangTextTest : public ::testing::Test {
protected:
    LanguageFixture fixture;
    // Bound to an object the fixture owns, so `fixture` has to stay declared above it: members are
    // built in order of declaration.
    LanguageTexts& texts = *fixture.texts;
};

// An empty text and a missing key are told apart, and a key counts only in its own section. Key
// names match without regard to case; ModeName(20) reads the key 20 of [MODE].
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
    // é takes two bytes, so 259 characters are 518 bytes. A cut at 259 bytes would keep 129 of
    // them and half of the next.
    EXPECT_EQ(cut.size(), 518u) << "a character is never split";
    EXPECT_EQ(texts.Text("EXACT").size(), 259u);
}

TEST_F(LangTextTest, EditsTakeEffectWithoutReparsingAnUnchangedFile) {
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=First\n");
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(texts.Text("MAIN_CAPTION"), "First");
    }
    // The first lookup parses the file and the other 499 reuse the result.
    EXPECT_EQ(texts.ParseCount(), 1u);

    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=Second, longer\n");
    EXPECT_EQ(texts.Text("MAIN_CAPTION"), "Second, longer");
    EXPECT_EQ(texts.ParseCount(), 2u);

    // A language chosen meanwhile is used by the next lookup as well.
    fixture.WriteLanguageFile(0x0804, "[TEXT]\nMAIN_CAPTION=中文\n");
    ASSERT_EQ(fixture.settings->WriteString(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_VALUE, "zh_CN"), 1);
    EXPECT_EQ(texts.GetLanguageId(), 0x0804u);
    EXPECT_EQ(texts.Text("MAIN_CAPTION"), "中文");
}

// The texts learn of changed files from the file system: once it has told of a change, the next
// lookup sees it, whoever made it — a file rewritten, replaced, added or removed, or the setting
// written by another program into a settings folder that did not exist yet.
TEST_F(LangTextTest, TheNextLookupAfterTheNoticeOfAChangeSeesIt) {
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=English\n");
    // AfterNotice() returns true at once where nothing is watched, and the steps below would then
    // pass without a notice having come.
    ASSERT_TRUE(texts.FilesWatched()) << "the program folder cannot be watched here";
    ASSERT_EQ(texts.Text("MAIN_CAPTION"), "English");
    // The folder must be missing now, so that the step that stores the setting tests a folder that
    // appears later.
    ASSERT_FALSE(fs::exists(fixture.settings->File().parent_path()));
    // A store of its own on the same file: the texts do not hold it, so they can learn of its
    // write from the file system alone.
    SettingsStore anotherProgram(fixture.settings->File());
    const fs::path english = texts.LangFilePath(ENGLISH_LANGUAGE);
    const fs::path german = texts.LangFilePath(0x0407);

    // The order matters, since each step starts from what the ones before it left. The added
    // German file changes nothing until de is stored; after its removal the setting is still de
    // but has no file, so the English desktop decides and the caption is Replaced again.
    const struct {
        const char* change;
        std::function<void()> make;
        const char* caption;
    } steps[] = {
        {"rewritten in place", [&] { WriteFile(english, "[TEXT]\nMAIN_CAPTION=Rewritten\n"); }, "Rewritten"},
        {"replaced by a rename",
         [&] {
             WriteFile(fixture.root / "new.ini", "[TEXT]\nMAIN_CAPTION=Replaced\n");
             fs::rename(fixture.root / "new.ini", english);
         },
         "Replaced"},
        {"a German file added", [&] { WriteFile(german, "[TEXT]\nMAIN_CAPTION=Deutsch\n"); }, "Replaced"},
        {"German chosen by another program",
         [&] {
             ASSERT_EQ(anotherProgram.WriteString(SettingsStore::GENERAL_SECTION, SettingsStore::LANGUAGE_VALUE, "de"),
                       1);
         },
         "Deutsch"},
        {"the German file removed", [&] { fs::remove(german); }, "Replaced"},
        {"the English file removed", [&] { fs::remove(english); }, "#Error"},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(fixture.AfterNotice(step.make)) << step.change << ": no notice";
        EXPECT_EQ(texts.Text("MAIN_CAPTION"), step.caption) << step.change;
    }
}

// A missing language file is told with the file that was looked for; a language without a file of
// its own looks for the English one.
TEST(LanguageFileReport, NamesTheFileLookedForWhenItIsMissing) {
    // Chinese is wanted here, but with no file for it the language in force is English, and that
    // is the file reported.
    LanguageFixture fixture("zh_CN.UTF-8");
    const std::string expected = (fixture.paths.programFolder / "Lang0409.ini").string();
    EXPECT_NE(fixture.texts->MissingFileReport().find(expected), std::string::npos);
    EXPECT_NE(fixture.texts->MissingFileReport().find("0x0409"), std::string::npos);
    fixture.WriteLanguageFile("[TEXT]\nMAIN_CAPTION=Quorvel\n");
    EXPECT_EQ(fixture.texts->MissingFileReport(), "");
    // With this file the language in force becomes Chinese, so the English file is no longer the
    // one asked about.
    fixture.WriteLanguageFile(0x0804, "[TEXT]\nMAIN_CAPTION=Quorvel\n");
    ASSERT_TRUE(fixture.AfterNotice([&] { fs::remove(fixture.texts->LangFilePath(ENGLISH_LANGUAGE)); }));
    EXPECT_EQ(fixture.texts->MissingFileReport(), "") << "the Chinese file is there";
}

// The fill functions put the value in the first conversion that suits it and leave the others as
// plain characters: 0x12A goes into %x as 12a, past %s, %n and %p, and the %d after it stays. A
// width as large as the one in WIDE is not carried out.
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
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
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
    // A key code without a name is shown through UNKNOWN_KEY, hence the same result as in the
    // first check.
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
        // What the bytes hold is not known, so only growth is checked: a conversion found among
        // them may lengthen the text by at most 1000 bytes.
        EXPECT_LE(FillNumber(text, i).size(), text.size() + 1000);
        EXPECT_LE(FillString(text, "v").size(), text.size() + 1000);
    }
}

} // namespace
} // namespace quorvel

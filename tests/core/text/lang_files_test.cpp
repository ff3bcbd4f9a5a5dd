// Every shipped translation holds every text of the English language file, in the same shape: the
// same keys (more only for plural forms), the same conversions in the same order and the same places,
// within the length a lookup returns, and fit for the texts' uses.
#include "platform/profile_strings.h"
#include "temp_folder.h"
#include "text/language_choice.h"
#include "text/language_texts.h"
#include "text/utf8.h"

// UTF-8 in and out, as the program reads its files; the packaged header keeps the template
// definitions behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

/// The translations the program ships, with the name of their glossary.
const std::pair<LanguageId, const char*> SHIPPED[] = {
    {0x0407, "de"}, {0x040C, "fr"}, {0x0C0A, "es"},    {0x0410, "it"},    {0x0416, "pt_BR"}, {0x0415, "pl"},
    {0x0419, "ru"}, {0x0422, "uk"}, {0x0804, "zh_CN"}, {0x0404, "zh_TW"}, {0x0411, "ja"},    {0x0412, "ko"},
};

/// Texts the program looks up with a number (LanguageTexts::CountedText()): only these may have
/// plural forms.
const std::set<std::string> COUNTED_TEXTS = {"MACRO_ERR_MAX", "MACRO_ACTION_ERR_DELAY_MAX", "MACRO_MEMORY_AREA",
                                             "MACRO_MEMORY_BYTES"};

std::string FileName(LanguageId id) {
    char name[32];
    std::snprintf(name, sizeof name, "Lang%04X.ini", static_cast<unsigned>(id));
    return name;
}

/// Section → key → value of a language file as the parser of the program sees it. Duplicate keys
/// and sections are told: the parser would take one of them silently.
struct LanguageFile {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::vector<std::string> duplicates;

    static LanguageFile Read(const fs::path& path) {
        CSimpleIniA ini(/*utf8*/ true, /*multiKey*/ true, /*multiLine*/ false);
        EXPECT_EQ(ini.LoadFile(path.c_str()), SI_OK) << path;
        LanguageFile file;
        CSimpleIniA::TNamesDepend sections;
        ini.GetAllSections(sections);
        ProfileStrings strings;
        for (const auto& section : sections) {
            CSimpleIniA::TNamesDepend keys;
            ini.GetAllKeys(section.pItem, keys);
            for (const auto& key : keys) {
                CSimpleIniA::TNamesDepend values;
                ini.GetAllValues(section.pItem, key.pItem, values);
                if (values.size() != 1) {
                    file.duplicates.push_back(std::string(section.pItem) + "/" + key.pItem);
                }
                // The value as a lookup reads it (quotes that keep spaces taken off).
                std::string value;
                EXPECT_TRUE(strings.Lookup(path, section.pItem, key.pItem, value)) << key.pItem;
                file.sections[section.pItem][key.pItem] = value;
            }
        }
        return file;
    }
};

/// The conversions of a text, in order ("%s", "%03X", "%%").
std::vector<std::string> Conversions(const std::string& text) {
    static const std::regex conversion("%[-+ #0]*[0-9]*[a-zA-Z%]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

/// The places of a text (`%1` .. `%9`, filled in by FillPlaces()), sorted: a translation may order
/// them as its sentences need.
std::vector<std::string> Places(const std::string& text) {
    static const std::regex place("%[1-9]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    std::sort(found.begin(), found.end());
    return found;
}

/// The plural categories `language` tells apart among whole numbers.
std::set<std::string> PluralSuffixes(LanguageId language) {
    std::set<std::string> suffixes;
    for (std::uint64_t n = 0; n < 1000; ++n) {
        suffixes.insert(std::string(PluralKeySuffix(PluralCategoryOf(language, n))));
    }
    suffixes.erase("");
    return suffixes;
}

class LanguageFiles : public ::testing::Test {
protected:
    static fs::path Shipped(LanguageId id) { return fs::path(QUORVEL_DATA_DIR) / FileName(id); }

    LanguageFile english = LanguageFile::Read(Shipped(ENGLISH_LANGUAGE));
};

TEST_F(LanguageFiles, EveryTranslationIsShippedBesideTheEnglishFile) {
    std::set<std::string> inSources;
    for (const auto& entry : fs::directory_iterator(QUORVEL_RESOURCES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, std::regex("Lang[0-9A-F]{4}\\.ini"))) {
            inSources.insert(name);
        }
    }
    std::set<std::string> expected = {FileName(ENGLISH_LANGUAGE)};
    for (auto [id, glossary] : SHIPPED) {
        expected.insert(FileName(id));
        EXPECT_TRUE(fs::is_regular_file(Shipped(id))) << FileName(id) << " is not in the build tree";
        EXPECT_TRUE(fs::is_regular_file(fs::path(QUORVEL_RESOURCES_DIR) / "glossary" / (std::string(glossary) + ".md")))
            << "no glossary for " << glossary;
    }
    EXPECT_EQ(inSources, expected) << "a language file that is not shipped, or a shipped one that is gone";
}

TEST_F(LanguageFiles, HaveEveryKeyOfTheEnglishFileAndMoreOnlyForPluralForms) {
    ASSERT_EQ(english.sections.size(), 3u);
    ASSERT_TRUE(english.duplicates.empty()) << english.duplicates.front();
    for (auto [id, code] : SHIPPED) {
        SCOPED_TRACE(FileName(id));
        const LanguageFile translation = LanguageFile::Read(Shipped(id));
        for (const std::string& duplicate : translation.duplicates) {
            ADD_FAILURE() << duplicate << " is there twice";
        }
        for (const auto& [section, keys] : english.sections) {
            ASSERT_EQ(translation.sections.count(section), 1u) << "no section " << section;
            const auto& translated = translation.sections.at(section);
            for (const auto& [key, text] : keys) {
                const auto found = translated.find(key);
                if (found == translated.end()) {
                    ADD_FAILURE() << section << "/" << key << " is missing";
                    continue;
                }
                EXPECT_EQ(found->second.empty(), text.empty()) << key;
                EXPECT_LE(Utf8Length(found->second), LANG_TEXT_MAX_CHARS) << key << " would be cut";
            }
        }
        const std::set<std::string> suffixes = PluralSuffixes(id);
        for (const auto& [section, keys] : translation.sections) {
            if (english.sections.count(section) == 0) {
                ADD_FAILURE() << "a section the English file lacks: " << section;
                continue;
            }
            for (const auto& [key, text] : keys) {
                if (english.sections.at(section).count(key) != 0) {
                    continue;
                }
                const std::size_t at = key.find('@');
                const std::string base = key.substr(0, at);
                EXPECT_TRUE(at != std::string::npos && section == SECTION_TEXT && suffixes.count(key.substr(at)) != 0 &&
                            COUNTED_TEXTS.count(base) != 0)
                    << section << "/" << key << " is neither a key of the English file nor a plural form of a "
                    << "counted text in this language";
                EXPECT_LE(Utf8Length(text), LANG_TEXT_MAX_CHARS) << key << " would be cut";
            }
        }
    }
}

TEST_F(LanguageFiles, KeepTheConversionsOfEveryTextInTheirOrderAndItsPlaces) {
    for (auto [id, code] : SHIPPED) {
        SCOPED_TRACE(FileName(id));
        const LanguageFile translation = LanguageFile::Read(Shipped(id));
        for (const auto& [section, keys] : translation.sections) {
            for (const auto& [key, text] : keys) {
                const std::string base = key.substr(0, key.find('@'));
                if (english.sections.count(section) == 0 || english.sections.at(section).count(base) == 0) {
                    continue; // told by the test above
                }
                EXPECT_EQ(Conversions(text), Conversions(english.sections.at(section).at(base)))
                    << section << "/" << key << ": " << text;
                EXPECT_EQ(Places(text), Places(english.sections.at(section).at(base)))
                    << section << "/" << key << ": " << text;
            }
        }
    }
}

TEST_F(LanguageFiles, TextsFitTheirUseInEveryLanguage) {
    for (auto [id, code] : SHIPPED) {
        SCOPED_TRACE(FileName(id));
        const LanguageFile translation = LanguageFile::Read(Shipped(id));
        const auto& text = translation.sections.at(std::string(SECTION_TEXT));
        // The record-delay choice is stored under this text as its value name.
        EXPECT_TRUE(ProfileStrings::IsStorableName(text.at("MACRO_ACTION_RECORD_DELAY")));
        // The notification-area tip holds 127 characters: the program's line and whether a keyboard is
        // connected.
        for (const char* state : {"KEYBOARD_TRAY_CONNECTED", "KEYBOARD_TRAY_NO_KEYBOARD"}) {
            EXPECT_LE(Utf8Length(text.at("KEYBOARD_TRAY_DESC")) + 1 + Utf8Length(text.at(state)), 127u) << state;
        }
        // The proposed name of a new profile file is a plain file name.
        EXPECT_EQ(text.at("PROFILE_NEW").find('/'), std::string::npos);
        // The tray menu's items have one access key each, none the same.
        std::set<std::string> accessKeys;
        for (const char* item : {"MENU_11", "MENU_22", "MENU_33"}) {
            const std::string& entry = text.at(item);
            ASSERT_EQ(std::count(entry.begin(), entry.end(), '&'), 1) << item << ": " << entry;
            const std::string after = entry.substr(entry.find('&') + 1);
            std::string key = after.substr(0, Utf8PrefixBytes(after, 1));
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_TRUE(accessKeys.insert(key).second) << item << " repeats the access key " << key;
        }
    }
}

} // namespace
} // namespace quorvel

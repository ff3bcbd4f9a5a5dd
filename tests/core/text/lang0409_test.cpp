// The shipped English language file answers every text the program asks for.
#include "language_fixture.h"
#include "model/keycodes.h"
#include "platform/profile_strings.h"
#include "text/language_texts.h"
#include "text/safe_format.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

/// Section TEXT keys that windows, messages and the core ask for by name.
const char* const NAMED_TEXT_KEYS[] = {
    "APPLY_PROMPT",
    "A_BOTTOM",
    "A_CLEAR",
    "A_DELETE",
    "A_DOWN",
    "A_RECORD",
    "A_TOP",
    "A_UP",
    "COMPOSITE_OSK_MISSING",
    "COMPOSITE_PROMPT_CLEAR",
    "COMPOSITE_PROMPT_OSK",
    "DEFAULT_PROFILE_NAME",
    "EXTRA_MACRO_TOO_LONG",
    "EXTRA_PROFILE_SPACE_TIGHT",
    "FUNCTION_KEY",
    "FUNCTION_TISHI",
    "G_KEY_OF_BANK_A",
    "G_KEY_OF_BANK_B",
    "GUANYU_BANQUAN",
    "GUANYU_JIESHAO",
    "HELP_MISSING",
    "HELP_OPEN_IN_BROWSER",
    "HELP_TITLE",
    "IDS_MACRO_KB_KEY",
    "IDS_MACRO_MOU_KEY",
    "IDS_TrayTip_Keyboard",
    "KEYBOARD_TRAY_CONNECTED",
    "KEYBOARD_TRAY_DESC",
    "KEYBOARD_TRAY_NO_KEYBOARD",
    "KEY_COMBINATION_ONE_KEY",
    "KEY_PROMPT",
    "KEY_PROMPT_FUNCTION",
    "KEY_PROMPT_MACRO",
    "KEY_PROMPT_MEDIA",
    "KEY_PROMPT_SET",
    "KEY_PROMPT_SINGLE",
    "KEY_SETTING_CAPTION",
    "KEY_SETTING_TISHI",
    "LANG_ABOUT_OK",
    "LANG_ABOUT_TITLE",
    "MACRO_ACTION_CLEAR_CONFIRM",
    "MACRO_ACTION_ERR_DELAY_MAX",
    "MACRO_ACTION_ERR_KEYS_PROMPT",
    "MACRO_ACTION_ERR_KEYS_PROMPT2",
    "MACRO_ACTION_ERR_MODIFY",
    "MACRO_ACTION_RECORD",
    "MACRO_ACTION_RECORD_DELAY",
    "MACRO_ACTION_STOP_RECORD",
    "MACRO_ACTION_TISHI",
    "MACRO_CANCLE",
    "MACRO_CYCLES",
    "MACRO_DEFAULT_NAME",
    "MACRO_DELAY_MS",
    "MACRO_DELETE_CONFIRM_OF_KEYS",
    "MACRO_EDIT_TISHI",
    "MACRO_ERR_MAX",
    "MACRO_ERR_NAME_SYSTEM",
    "MACRO_ERR_RECORD",
    "MACRO_ERR_SAME",
    "MACRO_KEYS_TISHI",
    "MACRO_MEMORY_AREA",
    "MACRO_MEMORY_BYTES",
    "MACRO_MEMORY_FULL",
    "MACRO_MEMORY_TIGHT",
    "MACRO_MEMORY_USE",
    "MACRO_NAME_HINT",
    "MACRO_NAME_SETTING",
    "MACRO_NEW_PREFIX",
    "MACRO_OK",
    "MACRO_PROMPT_DEMO",
    "MACRO_SETTING",
    "MAIN_APPLY_FAILED",
    "MAIN_APPLY_KEY_NOT_KEPT",
    "MAIN_APPLY_MACROS_NOT_KEPT",
    "MAIN_APPLY_NOT_READ",
    "MAIN_APPLY_PROMPT",
    "MAIN_BANK_A_PROMPT",
    "MAIN_BANK_B_PROMPT",
    "MAIN_BACKUP_FAILED",
    "MAIN_BACKUP_NOT_READ",
    "MAIN_CACHE_FAILED",
    "MAIN_CAPTION",
    "MAIN_CLOSE_PROMPT",
    "MAIN_D_KEY_PROMPT",
    "MAIN_DEFAULT_MATRIX_PROMPT",
    "MAIN_EXIT_APPLY",
    "MAIN_EXIT_DISCARD",
    "MAIN_EXIT_PROMPT",
    "MAIN_EXIT_STAY",
    "MAIN_HELP_PROMPT",
    "MAIN_KEYBOARD_BUSY",
    "MAIN_LIGHTING_READ_FAILED",
    "MAIN_LIGHT_SWITCH_HINT",
    "MAIN_LIGHT_SWITCH_PAINT_HINT",
    "MAIN_LIGHT_SWITCH_PROMPT",
    "MAIN_MENU_PROMPT",
    "MAIN_MINIMIZE_PROMPT",
    "MAIN_NO_ACCESS_PROMPT",
    "MAIN_NO_DEVICE_PROMPT",
    "MAIN_NO_DEVICE_SIMULATE",
    "MAIN_NO_TRAY_PROMPT",
    "MAIN_PROFILE_SWITCH_FAILED",
    "MAIN_PROMPT_DEFAULT",
    "MAIN_PROMPT_DEFAULT_LIGHTING",
    "MAIN_PROMPT_DRIVER_TEXT",
    "MAIN_PROMPT_DRIVER_TITLE",
    "MAIN_PROMPT_INPORT",
    "MAIN_READ_FAILED",
    "MAIN_SWITCH_COLOR_TEXT",
    "MAIN_SWITCH_FUNCTION_TEXT",
    "MEDIA_EDIT_TISHI",
    "MENU_1",
    "MENU_2",
    "MENU_11",
    "MENU_22",
    "MENU_33",
    "MULTI_MEDIA",
    "PROFILE_1",
    "PROFILE_2",
    "PROFILE_3",
    "PROFILE_ADD",
    "PROFILE_APPLY",
    "PROFILE_CANCLE",
    "PROFILE_DEFAULT",
    "PROFILE_DELETE",
    "PROFILE_FORMAT_ERROR",
    "PROFILE_LIST_ACTIVE",
    "PROFILE_LIST_FOLDER",
    "PROFILE_LIST_NOT_SAVED",
    "PROFILE_LIST_NAME",
    "PROFILE_LOAD",
    "PROFILE_LOAD_PROMPT",
    "PROFILE_MACRO",
    "PROFILE_MANAGER_TITLE",
    "PROFILE_NEW",
    "PROFILE_OK",
    "PROFILE_ON_KEYBOARD",
    "PROFILE_RESTORE",
    "PROFILE_RESTORE_CONFIRM",
    "PROFILE_SEELCT_PROMPT2",
    "PROFILE_SELECT_PROMPT",
    "PROFILE_TEXT_TOO_LONG",
    "PROFILE_TIP",
    "RECORD_DELAY",
    "SINGLE_KEY",
    "SINGLE_STATIC",
    "UNDO_MENU_NO_REDO",
    "UNDO_MENU_NO_UNDO",
    "UNDO_STEP_KEYS",
    "UNDO_STEP_MACROS",
    "UNDO_STEP_MARKS",
    "UNDO_STEP_PAINT",
    "UNKNOWN_KEY",
};

/// Texts the program fills in at their places %1, %2, %3 (FillPlaces()), with their number of places.
const std::pair<const char*, int> PLACED_TEXTS[] = {
    {"UNDO_MENU_UNDO", 1},        {"UNDO_MENU_REDO", 1},           {"UNDO_STEP_KEY", 2},
    {"UNDO_STEP_MACRO_ADD", 1},   {"UNDO_STEP_MACRO_DELETE", 1},   {"UNDO_STEP_MACRO_RENAME", 2},
    {"UNDO_STEP_MACRO_EDIT", 1},  {"UNDO_STEP_MACRO_CYCLES", 3},   {"UNDO_STEP_EFFECT", 2},
    {"UNDO_STEP_SETTING", 3},     {"UNDO_STEP_USER_MODE", 2},      {"UNDO_STEP_USER_MODE_RENAME", 2},
    {"UNDO_STEP_PROFILE_ADD", 1}, {"UNDO_STEP_PROFILE_REMOVE", 1},
};

// Keys looked up in SECTION_LIGHT, not in SECTION_TEXT like the tables above. Adding or removing
// one changes the 10u term of the total that HasATextForEveryKeyTheProgramAsksFor expects.
const char* const LIGHT_KEYS[] = {"Usb", "Deng", "Light", "FX", "Speed", "Color", "JColor", "DC", "Tool", "Other"};

/// Texts the program fills in, with the conversion each must carry.
const std::pair<const char*, char> FILLED_TEXTS[] = {
    {"UNKNOWN_KEY", 'n'},
    {"MACRO_ERR_MAX", 'n'},
    {"MACRO_ACTION_ERR_DELAY_MAX", 'n'},
    {"MACRO_MEMORY_USE", 'n'},
    {"MACRO_MEMORY_AREA", 'n'},
    // filled in with a string
    {"PROFILE_FORMAT_ERROR", 's'},
    {"PROFILE_TEXT_TOO_LONG", 's'},
    {"MAIN_APPLY_KEY_NOT_KEPT", 's'},
    {"MAIN_CACHE_FAILED", 's'},
    {"MAIN_BACKUP_FAILED", 's'},
    {"COMPOSITE_OSK_MISSING", 's'},
    {"MACRO_DELETE_CONFIRM_OF_KEYS", 's'},
    {"G_KEY_OF_BANK_A", 'n'},
    {"G_KEY_OF_BANK_B", 'n'},
    {"MAIN_PROMPT_DEFAULT", 's'},
    {"MAIN_PROMPT_DEFAULT_LIGHTING", 's'},
    {"PROFILE_RESTORE_CONFIRM", 's'},
    {"PROFILE_LIST_NOT_SAVED", 's'},
    {"UNDO_STEP_KEYS", 'n'},
    {"UNDO_STEP_MARKS", 'n'},
    {"UNDO_STEP_PAINT", 'n'},
    {"UNDO_STEP_MACROS", 'n'},
    {"MAIN_D_KEY_PROMPT", 's'},
    {"HELP_MISSING", 's'},
};

/// Texts the program fills in with two strings, in the order they stand.
const char* const TWICE_FILLED_TEXTS[] = {"KEY_SETTING_CAPTION", "KEY_COMBINATION_ONE_KEY"};

// One question to the language file. The same key may stand in two sections, so a key identifies a
// text only together with its section.
struct Lookup {
    std::string_view section;
    // Owned rather than viewed, because some keys are put together on the spot, such as
    // "FUNC_KEY_DESC7"; a view of such a temporary would dangle once the entry is stored.
    std::string key;
};

// Gathers the lookups group by group: named texts, placed texts, function key descriptions, key
// names, lighting texts and modes. Two tests walk the list, one for presence and length, the other
// for stray conversions, so a key left out here escapes both.
std::vector<Lookup> EverythingTheProgramAsksFor() {
    std::vector<Lookup> all;
    for (const char* key : NAMED_TEXT_KEYS) {
        all.push_back({SECTION_TEXT, key});
    }
    for (auto [key, places] : PLACED_TEXTS) {
        all.push_back({SECTION_TEXT, key});
    }
    // Gives FUNC_KEY_DESC1 to FUNC_KEY_DESC11; the numbering starts at 1 and both ends are
    // included.
    for (int i = 1; i <= 11; ++i) {
        all.push_back({SECTION_TEXT, "FUNC_KEY_DESC" + std::to_string(i)});
    }
    // Several rows of the key code table may share one text key. insert().second is true only at
    // the first sight of a key, so each is listed once, and rows without a text key are passed
    // over.
    std::set<std::string_view> keyNames;
    for (const KeyCodeRow& row : KeyCodeTable) {
        if (!row.textKey.empty() && keyNames.insert(row.textKey).second) {
            all.push_back({SECTION_TEXT, std::string(row.textKey)});
        }
    }
    for (const char* key : LIGHT_KEYS) {
        all.push_back({SECTION_LIGHT, key});
    }
    // Modes 1 to 18 are asked for by their number as the key. 19 is not asked for, which is why 20
    // is added by itself below, making 19 entries in all.
    for (int mode = 1; mode <= 18; ++mode) {
        all.push_back({SECTION_MODE, std::to_string(mode)});
    }
    all.push_back({SECTION_MODE, "20"});
    return all;
}

// Runs the tests against the real English file from the source data, placed in the fixture's own
// program folder, so the lookups go through the same path handling as in the program.
class Lang0409 : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the LanguageTexts object already exists when the
    // file is written; no test may ask it for a text before this copy is in place.
    void SetUp() override {
        test::WriteFile(fixture.paths.programFolder / "Lang0409.ini",
                        test::ReadFile(std::filesystem::path(QUORVEL_DATA_DIR) / "Lang0409.ini"));
    }
    test::LanguageFixture fixture;
    // Bound to the object the fixture holds, so it must stay declared after `fixture`: members are
    // initialized in the order of their declaration.
    LanguageTexts& texts = *fixture.texts;
};

TEST_F(Lang0409, HasATextForEveryKeyTheProgramAsksFor) {
    std::vector<Lookup> all = EverythingTheProgramAsksFor();
    // The terms stand in the order in which the groups are appended, 362 in all. A changed table
    // fails here until its term is adjusted, so a group that shrinks or empties by mistake cannot
    // pass unnoticed. 155 is the number of distinct text keys in the key code table.
    EXPECT_EQ(all.size(), 153u + 14u + 11u + 155u + 10u + 19u);
    for (const Lookup& lookup : all) {
        std::string raw;
        ProfileStrings strings;
        // Asks the file directly, so a missing key is told apart from an empty text. A missing key
        // ends the test, since `raw` would then say nothing; empty or overlong texts are reported
        // and the loop goes on.
        ASSERT_TRUE(strings.Lookup(texts.LangFilePath(ENGLISH_LANGUAGE), lookup.section, lookup.key, raw))
            << lookup.section << "/" << lookup.key << " is missing";
        EXPECT_FALSE(raw.empty()) << lookup.section << "/" << lookup.key << " is empty";
        EXPECT_LE(Utf8Length(raw), LANG_TEXT_MAX_CHARS) << lookup.key << " would be cut";
    }
}

// The first three loops fill each kind of text with sample values and note its key in `filled`;
// the last loop then requires every other text to be free of percent signs. It has to come last,
// as it relies on the complete set.
TEST_F(Lang0409, FilledTextsCarryTheirOneConversionAndNoOtherTextHasAny) {
    std::set<std::string> filled;
    for (auto [key, kind] : FILLED_TEXTS) {
        filled.insert(key);
        std::string text = texts.Text(key);
        // 0x4D2 is 1234, so the number is recognized whether the text prints it in decimal
        // ("1234") or in hexadecimal ("4D2"). Neither sample value contains a percent sign, so one
        // left in the result comes from the text.
        std::string result = kind == 'n' ? FillNumber(text, 0x4D2) : FillString(text, "/tmp/p.ktp");
        EXPECT_TRUE(result.find(kind == 'n' ? "1234" : "/tmp/p.ktp") != std::string::npos ||
                    result.find("4D2") != std::string::npos)
            << key << ": " << result;
        EXPECT_EQ(result.find('%'), std::string::npos) << key << " holds a second conversion: " << text;
    }
    for (auto [key, places] : PLACED_TEXTS) {
        filled.insert(key);
        const std::string text = texts.Text(key);
        std::vector<std::string> values;
        for (int place = 1; place <= places; ++place) {
            values.push_back("<" + std::to_string(place) + ">");
            // The first and the last occurrence are the same when the place stands once. They are
            // also equal when it is absent, both being npos; that case is caught below, where the
            // marker, such as "<2>", is missing from the result.
            EXPECT_EQ(text.find("%" + std::to_string(place)), text.rfind("%" + std::to_string(place)))
                << key << " holds %" << place << " more than once";
        }
        const std::string result = FillPlaces(text, values);
        for (const std::string& value : values) {
            EXPECT_NE(result.find(value), std::string::npos) << key << " lacks the place of " << value;
        }
        EXPECT_EQ(result.find('%'), std::string::npos) << key << " holds another conversion: " << text;
    }
    for (const char* key : TWICE_FILLED_TEXTS) {
        filled.insert(key);
        const std::string text = texts.Text(key);
        const std::string result = FillStrings(text, {"Left Ctrl+F5", "Profile 2"});
        const std::size_t first = result.find("Left Ctrl+F5");
        // Must end the test on failure: `first` is the starting point of the next search.
        ASSERT_NE(first, std::string::npos) << key << ": " << result;
        // Searching from the first string onwards checks the order too: a text that put "Profile
        // 2" ahead of "Left Ctrl+F5" would not be found.
        EXPECT_NE(result.find("Profile 2", first), std::string::npos) << key << ": " << result;
        EXPECT_EQ(result.find('%'), std::string::npos) << key << " holds a third conversion: " << text;
    }
    for (const Lookup& lookup : EverythingTheProgramAsksFor()) {
        // `filled` holds bare keys without their section, so the section is compared as well;
        // otherwise a lighting or mode text with the same key would be skipped unchecked.
        if (lookup.section == SECTION_TEXT && filled.count(lookup.key) != 0) {
            continue;
        }
        EXPECT_EQ(texts.LangText(lookup.section, lookup.key).find('%'), std::string::npos) << lookup.key;
    }
}

TEST_F(Lang0409, TextsUsedAsNamesOrTipsFitTheirUse) {
    // The record-delay choice is stored under this text as its value name.
    EXPECT_TRUE(ProfileStrings::IsStorableName(texts.Text("MACRO_ACTION_RECORD_DELAY")));
    // The notification-area tip holds 127 characters: the program's line and whether a keyboard is connected.
    for (const char* state : {"KEYBOARD_TRAY_CONNECTED", "KEYBOARD_TRAY_NO_KEYBOARD"}) {
        // The 1 counts the character between the two parts. A description of 60 characters, for
        // example, leaves 66 for the state: 60 + 1 + 66 = 127.
        EXPECT_LE(Utf8Length(texts.Text("KEYBOARD_TRAY_DESC")) + 1 + Utf8Length(texts.Text(state)), 127u) << state;
    }
    // The proposed name of a new profile file is a plain file name.
    EXPECT_EQ(texts.Text("PROFILE_NEW").find('/'), std::string::npos);
    // The name expected for this code carries the code itself in hexadecimal, whereas 0x01E below
    // has a name of its own.
    EXPECT_EQ(KeyNameOf(texts, 0x12A), "Key 0x12A");
    EXPECT_EQ(KeyNameOf(texts, 0x01E), "A");
}

} // namespace
} // namespace quorvel

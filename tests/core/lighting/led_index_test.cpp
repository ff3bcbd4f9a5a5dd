/*
 * Compares the core's map from control ids to LED indexes with the table the skin is drawn from.
 * SkinKeys reads that table from a text file, and the tests look up each control and check that
 * the list of user-mode LEDs has no duplicates. Special controls are covered by a table of their
 * own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "lighting/led_index.h"

namespace quorvel {
namespace {

// The keyboard view's 104 key buttons as the skin is drawn from: position, control id, key code,
// LED index, name. Kept as data beside the skin tests; the map of the core must agree with it.
struct SkinKey {
    int controlId;
    int ledIndex;
    std::string name;
};

std::vector<SkinKey> SkinKeys() {
    std::ifstream in(QUORVEL_KEYBOARD_TABLE);
    std::vector<SkinKey> keys;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Position and code are read only to reach the columns behind them.
        std::istringstream fields(line);
        int position = 0;
        std::string code;
        SkinKey key;
        fields >> position >> key.controlId >> code >> key.ledIndex >> key.name;
        keys.push_back(key);
    }
    return keys;
}

TEST(LedIndex, EveryKeyButtonHasItsOwnEntryAsTheSkinDrawsIt) {
    const std::vector<SkinKey> keys = SkinKeys();
    // A file that cannot be opened gives an empty list, and the loops below would then pass
    // without testing anything.
    ASSERT_EQ(keys.size(), 104u);
    for (const SkinKey& key : keys) {
        EXPECT_EQ(LedIndexOfControl(key.controlId), key.ledIndex) << key.name;
    }

    const auto leds = UserModeKeyLeds();
    // Sets drop repeats, so a size of 105 proves that no id or LED occurs twice.
    std::set<int> ids;
    std::set<int> entries;
    for (const KeyLed& k : leds) {
        ids.insert(k.controlId);
        entries.insert(k.ledIndex);
        EXPECT_EQ(LedIndexOfControl(k.controlId), k.ledIndex);
        EXPECT_GE(k.ledIndex, 0);
        EXPECT_LT(k.ledIndex, G_KEY_LED_INDEX) << "the G keys' entry belongs to no key button";
    }
    EXPECT_EQ(ids.size(), 105u) << "the 104 key buttons and Fn, each once";
    EXPECT_EQ(entries.size(), 105u) << "no two keys share an LED";
    for (const SkinKey& key : keys) {
        EXPECT_TRUE(ids.count(key.controlId)) << key.name;
    }
    // Fn has no row in the skin table and must stay last in the list.
    EXPECT_EQ(leds.back().controlId, FN_CONTROL_ID);
}

TEST(LedIndex, SharedAndMissingEntries) {
    struct Case {
        int controlId;
        int ledIndex;
        const char* what;
    };
    // All G keys share entry 125, and a control without an LED gives -1. Index 0 is valid and
    // belongs to Esc.
    for (const Case c :
         {Case{1174, 110, "Fn"}, Case{1000, 125, "G1"}, Case{1004, 125, "G5"}, Case{1140, 125, "G6"},
          Case{1143, 125, "G9"}, Case{1022, 0, "Esc"}, Case{1118, 104, "Num Enter"}, Case{1119, 124, "Num ."},
          Case{1016, -1, "D1"}, Case{1021, -1, "D6"}, Case{1125, -1, "Caps Lock indicator"},
          Case{1144, -1, "colour mode button"}, Case{0, -1, "no control"}, Case{-5, -1, "nonsense"}}) {
        EXPECT_EQ(LedIndexOfControl(c.controlId), c.ledIndex) << c.what;
    }
    for (const int id : G_KEY_CONTROL_IDS) {
        EXPECT_TRUE(IsGKeyControl(id));
    }
    EXPECT_FALSE(IsGKeyControl(1174));
    EXPECT_FALSE(IsGKeyControl(1005));
}

} // namespace
} // namespace quorvel

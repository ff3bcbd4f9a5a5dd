#include <gtest/gtest.h>

#include <mutex>

#include "core_harness.h"
#include "model/macro_in_use.h"

namespace quorvel::test {
namespace {

class MacroInUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.context->activeSlotCache = 1;
        harness.context->working.image = MakeBlankImage();
        macro.SetMacroId(5);
    }

    void Play(unsigned slot, unsigned index, std::uint32_t code = 5) {
        harness.context->working.image->SetRecord(RecordAddress(slot, index), {KIND_MACRO, 1, code, 0, 0});
    }

    CoreHarness harness;
    MacroRecord macro;
};

// Every key Apply would clear is found, whatever slot or bank it is in; nothing else is.
TEST_F(MacroInUseTest, KeysOfEverySlotAndBankThatPlayTheMacroAreNamed) {
    constexpr unsigned ROW_A = 0x1E, ROW_CAPS = 0x3A, ROW_RIGHT_CTRL = 0x9D;
    const struct {
        const char* what;
        std::vector<MacroPlayer> plays;
        std::string text;
    } cases[] = {
        {"nothing plays it", {}, ""},
        {"G1 of bank A of the active slot", {{1, GKeyRecordIndex(0, 0)}}, "Profile 2: G1 of bank A"},
        {"a key of a slot that is not active", {{0, ROW_A}}, "Profile 1: A"},
        {"G9 of bank B", {{2, GKeyRecordIndex(8, 1)}}, "Profile 3: G9 of bank B"},
        {"keys of all three slots, in slot and key order",
         {{0, ROW_CAPS}, {0, GKeyRecordIndex(0, 0)}, {1, ROW_RIGHT_CTRL}, {2, ROW_A}, {2, GKeyRecordIndex(2, 1)}},
         "Profile 1: Caps Lock, G1 of bank A; Profile 2: Right Ctrl; Profile 3: A, G3 of bank B"},
        {"a record of no key on the keyboard view", {{0, 0x7F}}, "Profile 1: Key 0x07F"},
    };
    for (const auto& c : cases) {
        harness.context->working.image = MakeBlankImage();
        for (const MacroPlayer& player : c.plays) {
            Play(player.slot, player.index, 0x30005); // the id is the code's low 16 bits
        }
        // Records that do not play macro 5.
        Play(0, 0x10, 6);
        harness.context->working.image->SetRecord(RecordAddress(1, 0x11), {KIND_KEY, 0, 5, 0, 0});
        Play(3, 0x12); // the fourth block is no profile slot
        const std::vector<MacroPlayer> found = KeysPlayingMacro(*harness.context->working.image, 5);
        EXPECT_EQ(found, c.plays) << c.what;
        EXPECT_EQ(MacroPlayersText(*harness.texts, found), c.text) << c.what;
    }
    EXPECT_TRUE(KeysPlayingMacro(*harness.context->working.image, 0).empty()); // id 0 is no macro
}

TEST_F(MacroInUseTest, UnusedMacroIsDeletedWithoutAsking) {
    Play(1, 20, 6);                                                                          // another macro
    harness.context->working.image->SetRecord(RecordAddress(1, 21), {KIND_KEY, 0, 5, 0, 0}); // not a macro record
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    EXPECT_TRUE(harness.prompts.Log().empty());
}

TEST_F(MacroInUseTest, UsedMacroAsksNamingEveryKeyAndFollowsTheAnswer) {
    Play(1, GKeyRecordIndex(0, 0)); // G1 of bank A of the active slot
    Play(0, 0x1E);                  // A of another slot
    harness.prompts.QueueAnswer(true);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    harness.prompts.QueueAnswer(false);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 0);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 0); // no answer given is No
    ASSERT_EQ(harness.prompts.Log().size(), 3u);
    EXPECT_EQ(harness.prompts.Log()[0].kind, ScriptedPrompts::Kind::AskYesNo);
    EXPECT_EQ(harness.prompts.Log()[0].text,
              "These keys play this macro: Profile 1: A; Profile 2: G1 of bank A. Delete it anyway? Each of them "
              "returns to its default function when you apply.");
    // Nothing is changed by asking.
    EXPECT_EQ(harness.context->working.image->Record(RecordAddress(1, GKeyRecordIndex(0, 0))).kind, KIND_MACRO);
}

TEST_F(MacroInUseTest, NewMacroOrNoImageNeverAsk) {
    Play(1, 30);
    macro.SetNewSinceApply(1);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    macro.SetNewSinceApply(0);

    // The slot does not matter: every slot is searched, also with no keyboard to ask for it.
    harness.context->activeSlotCache = -1;
    harness.prompts.QueueAnswer(false);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 0);

    harness.context->working.image.reset();
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    EXPECT_EQ(harness.prompts.Log().size(), 1u);
}

} // namespace
} // namespace quorvel::test

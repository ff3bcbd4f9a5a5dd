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

TEST_F(MacroInUseTest, UnusedMacroIsDeletedWithoutAsking) {
    Play(1, 20, 6);                                                                          // another macro
    harness.context->working.image->SetRecord(RecordAddress(1, 21), {KIND_KEY, 0, 5, 0, 0}); // not a macro record
    Play(0, 20);                                                                             // another profile slot
    Play(1, G_KEY_FIRST_RECORD); // G1 of bank A is passed over
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    EXPECT_TRUE(harness.prompts.Log().empty());
}

TEST_F(MacroInUseTest, UsedMacroAsksAndFollowsTheAnswer) {
    Play(1, GKeyRecordIndex(0, 1), 0x70005); // G1 of bank B; the id is the code's low 16 bits
    harness.prompts.QueueAnswer(true);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    harness.prompts.QueueAnswer(false);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 0);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 0); // no answer given is No
    ASSERT_EQ(harness.prompts.Log().size(), 3u);
    EXPECT_EQ(harness.prompts.Log()[0].kind, ScriptedPrompts::Kind::AskYesNo);
    EXPECT_EQ(harness.prompts.Log()[0].text, harness.context->Text("MACRO_DELETE_CONFIRM_OF_KEYS"));
    // Nothing is changed by asking.
    EXPECT_EQ(harness.context->working.image->Record(RecordAddress(1, GKeyRecordIndex(0, 1))).kind, KIND_MACRO);
}

TEST_F(MacroInUseTest, NewMacroNoImageOrNoSlotNeverAsk) {
    Play(1, 30);
    macro.SetNewSinceApply(1);
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    macro.SetNewSinceApply(0);

    harness.context->activeSlotCache = -1; // no keyboard to ask for the slot
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);

    harness.context->activeSlotCache = 1;
    harness.context->working.image.reset();
    EXPECT_EQ(MacroInUse(*harness.context, macro), 1);
    EXPECT_TRUE(harness.prompts.Log().empty());
}

} // namespace
} // namespace quorvel::test

/*
 * Checks that reading a key's record and toggling its colour mark act on the slot held in
 * activeSlotCache and leave the same key of another slot alone. Each test starts with slot 2
 * active over a blank working image. The second test takes away one precondition at a time and
 * expects an empty result from both calls.
 */
#include <gtest/gtest.h>

#include "core_harness.h"
#include "model/active_record.h"

namespace quorvel::test {
namespace {

class ActiveRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.context->activeSlotCache = 2;
        harness.context->working.image = MakeBlankImage();
    }
    // Every call overwrites the one member it returns a reference to, so use a result before the
    // next call.
    KeyAction& Stored(unsigned slot, unsigned index) {
        stored = harness.context->working.image->Record(RecordAddress(slot, index));
        return stored;
    }

    CoreHarness harness;
    KeyAction stored;
};

TEST_F(ActiveRecordTest, ReadsAndMarksTheActiveSlotsRecordOnly) {
    harness.context->working.image->SetRecord(RecordAddress(2, 0x1E), {KIND_KEY, 0, 0x30, 0, 9});
    harness.context->working.image->SetRecord(RecordAddress(0, 0x1E), {KIND_MEDIA, 0, 3, 1, 0});
    EXPECT_EQ(ActiveSlotRecord(*harness.context, 0x1E), (KeyAction{KIND_KEY, 0, 0x30, 0, 9}));

    // 0 → 1 → 0; any other stored value counts as set.
    EXPECT_EQ(ToggleColourMark(*harness.context, 0x1E), 1u);
    EXPECT_EQ(Stored(2, 0x1E), (KeyAction{KIND_KEY, 0, 0x30, 1, 9}));
    EXPECT_EQ(ToggleColourMark(*harness.context, 0x1E), 0u);
    harness.context->working.image->SetRecord(RecordAddress(2, 7), {0, 0, 0, 5, 0});
    EXPECT_EQ(ToggleColourMark(*harness.context, 7), 0u);
    EXPECT_EQ(Stored(0, 0x1E).colourMark, 1u); // the other slot is untouched
}

TEST_F(ActiveRecordTest, NothingWithoutImageSlotOrRecord) {
    EXPECT_FALSE(ActiveSlotRecord(*harness.context, PROFILE_BLOCK_RECORDS).has_value());
    EXPECT_FALSE(ToggleColourMark(*harness.context, PROFILE_BLOCK_RECORDS).has_value());
    harness.context->activeSlotCache = -1; // no keyboard to ask either
    EXPECT_FALSE(ActiveSlotRecord(*harness.context, 0).has_value());
    EXPECT_FALSE(ToggleColourMark(*harness.context, 0).has_value());
    // The slot is valid again before the image goes, so the missing image alone accounts for the
    // empty results below.
    harness.context->activeSlotCache = 2;
    FreeWorkingImage(harness.context->working);
    EXPECT_FALSE(ActiveSlotRecord(*harness.context, 0).has_value());
    EXPECT_FALSE(ToggleColourMark(*harness.context, 0).has_value());
}

} // namespace
} // namespace quorvel::test

/*
 * Pins down the byte layout of the profile image and the bookkeeping of the texts that belong to
 * its records. Records start at byte 64, take 16 bytes each and form four blocks of 512, so an
 * address is block * 512 + index. Texts are kept in a separate table under the same addresses,
 * until LayOutKeyTexts joins them into one byte area and writes each text's offset into its
 * record's code.
 */
#include <gtest/gtest.h>

#include "model/byte_order.h"
#include "model/configuration_sets.h"
#include "model/keycodes.h"
#include "model/profile_image.h"

namespace quorvel {
namespace {

TEST(ProfileImage, BlankImageHoldsOnlyTheGCodesOfBlockZero) {
    const auto image = MakeBlankImage();
    for (unsigned record = 0; record < RECORD_COUNT; ++record) {
        KeyAction expected;
        if (record >= G_KEY_FIRST_RECORD && record < G_KEY_FIRST_RECORD + G_KEY_RECORDS) {
            const unsigned i = record - G_KEY_FIRST_RECORD;
            // Records 0 to 8 of the group count up from 0x0301 and records 9 to 17 from 0x1301, so
            // i = 9 gives 0x1301 and not 0x030A.
            expected.param = static_cast<std::uint16_t>(i < 9 ? 0x0301 + i : 0x1301 + (i - 9));
        }
        ASSERT_EQ(image->Record(record), expected) << "record " << record;
    }
    const auto bytes = image->Bytes();
    EXPECT_EQ(ReadU16(bytes, 0), 0x4446);
    // 64 bytes before the records plus 2048 records of 16 bytes make 32832.
    EXPECT_EQ(ReadU32(bytes, HEADER_TOTAL_SIZE_OFFSET), 32832u);
    EXPECT_EQ(ReadU16(bytes, HEADER_RECORD_COUNT_OFFSET), 2048);
    EXPECT_EQ(bytes[HEADER_CHECKSUM_OFFSET], HeaderChecksum(bytes));
    const std::uint8_t deviceBlock[32] = {0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00,
                                          0x02, 0x00, 0x00, 0x00, 0x00, 0x45, 0x0C, 0x72, 0x76, 0x45, 0x0C,
                                          0x06, 0x79, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(std::begin(deviceBlock), std::end(deviceBlock), bytes.begin() + 32));
}

TEST(ProfileImage, RecordFieldsSitLittleEndianAtTheirOffsets) {
    ProfileImage image;
    // The bytes within each wide value differ, so a swapped byte order or a shifted field cannot
    // go unnoticed. Address 1054 (2 * 512 + 30) starts at byte 64 + 16 * 1054 = 16928.
    const KeyAction action{KIND_MACRO, 0x0102, 0x03040506, 1, 0x0708090A};
    image.SetRecord(RecordAddress(2, 30), action);
    const std::size_t at = 64 + 16 * (512 * 2 + 30);
    const std::uint8_t expected[16] = {4, 0, 0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 1, 0, 0, 0, 0x0A, 0x09, 0x08, 0x07};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), image.Bytes().begin() + at));
    EXPECT_EQ(image.Record(1054), action);

    image.SetRecordCode(1054, 0xAABBCCDD);
    EXPECT_EQ(image.Record(1054).code, 0xAABBCCDDu);
    EXPECT_EQ(image.Record(1054).colourMark, 1u);

    // Past the last record nothing is read or written.
    image.SetRecord(RECORD_COUNT, action);
    EXPECT_EQ(image.Record(RECORD_COUNT), KeyAction{});
}

TEST(ProfileImage, GKeysFindTheRecordsTheKeyboardsGFunctionsName) {
    EXPECT_EQ(GKeyRecordIndex(0, 0), 256u);
    EXPECT_EQ(GKeyRecordIndex(8, 0), 264u);
    EXPECT_EQ(GKeyRecordIndex(0, 1), 265u);
    EXPECT_EQ(GKeyRecordIndex(8, 1), 273u);
    // G function n of the default matrix is the code 0x1FF + n; bank B starts at function 10.
    for (unsigned n = 0; n < 9; ++n) {
        // Rows of the key table and record indexes are the same numbering: code 0x200 is row 256,
        // and 0x209, the first of bank B, is row 265.
        EXPECT_EQ(RowOfCode(static_cast<KeyCode>(0x200 + n)), GKeyRecordIndex(n, 0));
        EXPECT_EQ(RowOfCode(static_cast<KeyCode>(0x209 + n)), GKeyRecordIndex(n, 1));
    }
    EXPECT_EQ(RecordAddress(0, 0), 0u);
    EXPECT_EQ(RecordAddress(3, 511), 2047u);
}

TEST(ProfileImage, InitProfileBlockResetsOnlyItsOwnBlock) {
    ProfileImage image;
    const KeyAction dirty{KIND_KEY, 7, 0x1E, 1, 9};
    for (unsigned record = 0; record < RECORD_COUNT; ++record) {
        image.SetRecord(record, dirty);
    }
    InitProfileBlock(image, 2);
    for (unsigned record = 0; record < RECORD_COUNT; ++record) {
        const unsigned block = record / 512;
        const unsigned index = record % 512;
        KeyAction expected = dirty;
        if (block == 2) {
            expected = KeyAction{};
            // A reset block gets its G codes whichever block it is, unlike in MakeBlankImage,
            // which fills them in for block 0 only.
            if (index >= 256 && index < 274) {
                expected.param = GKeyCodeOfRecord(index - 256);
            }
        }
        ASSERT_EQ(image.Record(record), expected) << "record " << record;
    }
}

// Lengths are bytes of UTF-16 including the terminator: "abc" takes (3 + 1) * 2 = 8. Total has to
// equal the sum over the filled slots after each change.
TEST(KeyTextTable, TotalFollowsEverySlotChange) {
    KeyTextTable table;
    table.Set(3, u"abc");
    table.Set(2047, u"");
    EXPECT_EQ(table.Length(3), 8u);
    EXPECT_EQ(table.Length(2047), 2u); // an empty text still has its terminator
    EXPECT_EQ(table.Total(), 10u);
    table.Set(3, u"abcdef"); // replacing does not count the old text twice
    EXPECT_EQ(table.Total(), 16u);
    // The text ends at its first zero character, so just "ab" is kept and counts 6 bytes.
    table.Set(4, std::u16string_view(u"ab\0cd", 5));
    EXPECT_EQ(*table.Text(4), u"ab");
    table.Clear(3);
    // The second Clear finds an empty slot and must not subtract the 14 bytes again; 2 + 6 remain.
    table.Clear(3);
    EXPECT_FALSE(table.Text(3));
    EXPECT_EQ(table.Total(), 8u);
    table.Set(5000, u"out of range");
    EXPECT_EQ(table.Total(), 8u);
    KeyTextTable moved = std::move(table);
    EXPECT_EQ(moved.Total(), 8u);
    EXPECT_EQ(*moved.Text(4), u"ab");
    EXPECT_EQ(table.Total(), 0u) << "a table moved from is empty";
    EXPECT_FALSE(table.Text(4));
    // The table moved from can be filled again and counts from zero: "again" takes (5 + 1) * 2 =
    // 12.
    table.Set(7, u"again");
    EXPECT_EQ(table.Total(), 12u);
    moved.ClearAll();
    EXPECT_EQ(moved.Total(), 0u);
    EXPECT_EQ(moved.Length(2047), 0u);
}

TEST(KeyTextTable, LayOutPlacesTextsOfProgramAndTextRecordsInRecordOrder) {
    WorkingSet set;
    set.image = MakeBlankImage();
    // 999 is a code that laying out must replace. "hi" takes 6 bytes and goes to offset 0, so the
    // next text starts at 6.
    set.image->SetRecord(10, {KIND_TEXT, 0, 999, 0, 0});
    set.image->SetRecord(600, {KIND_PROGRAM, 0, 999, 0, 0});
    set.image->SetRecord(700, {KIND_KEY, 0, 0x1E, 0, 0}); // a leftover text of another kind
    set.texts.Set(10, u"hi");
    set.texts.Set(600, u"/usr/bin/x");
    set.texts.Set(700, u"leftover");

    const auto area = LayOutKeyTexts(set);
    ASSERT_EQ(area.size(), 6u + 22u) << "a leftover text is not laid out";
    EXPECT_EQ(set.image->Record(10).code, 0u);
    EXPECT_EQ(set.image->Record(600).code, 6u);
    // The code of a key record is the key itself, so writing an offset there would change the
    // assignment.
    EXPECT_EQ(set.image->Record(700).code, 0x1Eu);
    const std::uint8_t expected[] = {'h', 0, 'i', 0, 0, 0, '/', 0, 'u', 0};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), area.begin()));
}

// A record that starts at character s of the shared text points to the text's offset plus 2 * s.
// With "shared" at 4, "ared" (s = 2) is at 8 and the empty tail (s = 6) at 16, where the
// terminator stands. This works because a tail ends at the same terminator as the whole text.
TEST(KeyTextTable, SharedTextIsLaidOutOnceAndItsTailsPointIntoIt) {
    WorkingSet set;
    set.image = MakeBlankImage();
    const auto storage = std::make_shared<const std::u16string>(u"shared");
    const struct {
        unsigned record;
        std::uint16_t kind;
        std::size_t start;
        std::uint32_t offset; // expected code; 999 when not laid out
    } slots[] = {
        {3, KIND_PROGRAM, 0, 4},    // record 2's own "x" comes first at 0..3, then the storage at 4
        {4, KIND_TEXT, 2, 4 + 4},   // "ared"
        {5, KIND_TEXT, 0, 4},       // the same text again
        {6, KIND_KEY, 1, 999},      // a leftover share is not laid out
        {900, KIND_TEXT, 6, 4 + 12} // the empty tail: just the terminator
    };
    set.image->SetRecord(2, {KIND_TEXT, 0, 999, 0, 0});
    set.texts.Set(2, u"x");
    for (const auto& s : slots) {
        set.image->SetRecord(s.record, {s.kind, 0, 999, 0, 0});
        set.texts.Share(s.record, storage, s.start);
    }
    // Start 6, the length of the text, is still allowed and gives an empty text; 7 is the first
    // start refused.
    set.texts.Share(7, storage, 7); // past the storage's end: ignored
    EXPECT_FALSE(set.texts.Text(7));

    EXPECT_EQ(set.texts.StoredChars(), 1u + 6u);
    // Total counts each record's text as if it stood alone, the leftover of record 6 included,
    // while StoredChars counts the shared storage once and without terminators. The area below is
    // therefore only 4 + 14 bytes long.
    EXPECT_EQ(set.texts.Total(), 4u + 14u + 10u + 14u + 12u + 2u);
    EXPECT_EQ(*set.texts.Text(4), u"ared");

    const auto area = LayOutKeyTexts(set);
    ASSERT_EQ(area.size(), 4u + 14u);
    EXPECT_EQ(set.image->Record(2).code, 0u);
    for (const auto& s : slots) {
        EXPECT_EQ(set.image->Record(s.record).code, s.offset) << s.record;
    }
    EXPECT_EQ(ReadU16(area, 4), u's');
    EXPECT_EQ(ReadU16(area, 16), 0u);

    KeyTextTable copy = set.texts;
    EXPECT_EQ(copy.PieceOf(4)->storage, set.texts.PieceOf(5)->storage) << "a copy shares the storage";
}

} // namespace
} // namespace quorvel

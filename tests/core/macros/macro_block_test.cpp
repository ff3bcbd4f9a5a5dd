/*
 * Checks the packed form of a macro set byte by byte and then reads it back. A block is a 16-byte
 * header, one 16-bit offset per macro, and at each offset an entry with its events and, if wanted,
 * its name. Packing needs a buffer sized beforehand by MacroBlockSizes, which gives one size with
 * names and one without. Unpacking replaces the caller's list and returns the number of macros, or
 * a separate result for a block that cannot be right, leaving the list empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core_harness.h"
#include "macros/macro_block.h"
#include "model/byte_order.h"

namespace quorvel::test {
namespace {

// The buffer has exactly the computed size, so an error in the sizes shows here as well. EXPECT is
// used because gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<std::uint8_t> Pack(const std::vector<MacroRecord>& macros, bool withNames) {
    const BlockSizes sizes = MacroBlockSizes(macros);
    std::vector<std::uint8_t> block(withNames ? sizes.full : sizes.minimal);
    EXPECT_EQ(PackMacroBlock(macros, block, withNames), 1);
    return block;
}

MacroRecord OneEvent(MacroEvent event) {
    MacroRecord macro;
    macro.SetMacroId(1);
    macro.AppendEvent(event);
    return macro;
}

TEST(MacroBlock, EmptySetIsAHeaderAlone) {
    // The header holds the magic at 0, the block size at 2, the macro count at 4 and, at 6,
    // whether names are included.
    const auto block = Pack({}, true);
    ASSERT_EQ(block.size(), 16u);
    EXPECT_EQ(ReadU16(block, 0), 0x55AA);
    EXPECT_EQ(ReadU16(block, 2), 16);
    EXPECT_EQ(ReadU16(block, 4), 0);
    EXPECT_EQ(ReadU16(block, 6), 1);
    // The list starts with three macros to show that unpacking empties it rather than adding to
    // it.
    std::vector<MacroRecord> back(3);
    EXPECT_EQ(UnpackMacroBlock(block, back, u"M"), 0);
    EXPECT_TRUE(back.empty());
}

TEST(MacroBlock, EntriesFollowTheirOffsetsWithoutGaps) {
    MacroRecord silent = MakeMacro(1, u"ab", 0, 3);
    MacroRecord busy = MakeMacro(2, u"c", 2, 255);
    const auto named = Pack({silent, busy}, true);
    // 16 + 2 offsets; the silent macro: 4 + its name; the busy one: 4 + 2 events + its name.
    ASSERT_EQ(named.size(), 20u + (4u + 4u) + (4u + 8u + 2u));
    EXPECT_EQ(ReadU16(named, 16), 20);
    EXPECT_EQ(ReadU16(named, 18), 28);
    EXPECT_EQ(ReadU16(named, 20), 0); // no events
    EXPECT_EQ(named[22], 3);          // cycles
    EXPECT_EQ(named[23], 2);          // name length
    // An entry starts with 4 bytes: event count, cycles and name length. The name follows the
    // events, so it comes at once at 24 here, while the busy macro's two events push its name to
    // 28 + 4 + 8 = 40.
    EXPECT_EQ(ReadU16(named, 24), u'a');
    EXPECT_EQ(ReadU16(named, 28), 2);
    EXPECT_EQ(named[30], 255);
    EXPECT_EQ(ReadU16(named, 40), u'c');

    const auto bare = Pack({silent, busy}, false);
    ASSERT_EQ(bare.size(), 20u + 4u + 12u);
    EXPECT_EQ(ReadU16(bare, 6), 0);
    // Without a name the first entry is just its 4 bytes, so the second starts at 24.
    EXPECT_EQ(ReadU16(bare, 18), 24);
    EXPECT_EQ(bare[23], 0) << "no name length without names";
}

TEST(MacroBlock, LongestNameCountsTwiceItsLengthInTheFullSize) {
    std::vector<MacroRecord> macros = {MakeMacro(1, std::u16string(249, u'n'), 3), MakeMacro(2, u"four", 1)};
    const BlockSizes sizes = MacroBlockSizes(macros);
    EXPECT_EQ(sizes.full - sizes.minimal, 2u * (249u + 4u));
    const auto block = Pack(macros, true);
    // Two offsets put the first entry at 16 + 4, and its fourth byte is the name length in
    // characters, not bytes.
    EXPECT_EQ(block[16 + 4 + 3], 249);
    std::vector<MacroRecord> back;
    ASSERT_EQ(UnpackMacroBlock(block, back, u"M"), 2);
    EXPECT_EQ(back[0].Name(), std::u16string(249, u'n'));
}

struct EventCase {
    const char* what;
    MacroEvent event;
    std::uint16_t timingWord;
    std::uint16_t codeWord;
    MacroEvent unpacked;
};

// The timing word has 0x8000 for a press, a class (0x1000 mouse, 0x2000 keyboard, 0x4000 system)
// and the delay in steps of 10 ms in its low 12 bits. So 40000 ms is 4000 steps, and 15 ms comes
// back as 10. A delay of 41000 ms is 4100 steps, which do not fit: 4100 - 4096 leaves 4, read back
// as 40 ms. The mask keeps the excess out of the class bits.
TEST(MacroBlock, EventsPackByTheirUsage) {
    const EventCase cases[] = {
        {"A pressed after 40000 ms", {40000, 0x01E, 0}, 0x8000 | 0x2000 | 4000, 0x0402, {40000, 0x01E, 0}},
        {"15 ms is one step of 10", {15, 0x01E, 1}, 0x2000 | 1, 0x0402, {10, 0x01E, 1}},
        {"right Shift", {0, 54, 0}, 0xA000, 0x2001, {0, 54, 0}},
        {"second right Shift row", {0, 0x136, 0}, 0xA000, 0x2001, {0, 54, 0}},
        {"left Windows", {0, 347, 1}, 0x2000, 0x0801, {0, 347, 1}},
        {"wheel down", {20, 354, 0}, 0x9002, 0xFF05, {20, 354, 0}},
        {"wheel up", {0, 353, 0}, 0x9000, 0x0105, {0, 353, 0}},
        {"left button", {0, 369, 1}, 0x1000, 0x0101, {0, 369, 1}},
        {"middle button", {0, 371, 0}, 0x9000, 0x0401, {0, 371, 0}},
        {"power is a system usage", {0, 0x15E, 0}, 0xC000, 0x0081, {0, 0x15E, 0}},
        {"V+ goes as keyboard usage C0", {0, 0x130, 0}, 0xA000, 0xC002, {0, 0x130, 0}},
        {"Sys Req has no usage", {50, 0x054, 0}, 0x8005, 0x0000, {50, 0, 0}},
        {"a delay past 12 bits keeps its low bits",
         {41000, 0x01E, 0},
         0xA000 | (4100 & 0x0FFF),
         0x0402,
         {(4100 & 0x0FFF) * 10u, 0x01E, 0}},
    };
    for (const EventCase& c : cases) {
        const PackedEvent packed = PackMacroEvent(c.event);
        EXPECT_EQ(packed.timingWord, c.timingWord) << c.what;
        EXPECT_EQ(packed.codeWord, c.codeWord) << c.what;
        EXPECT_EQ(UnpackMacroEvent(packed), c.unpacked) << c.what;

        // With a single offset the entry starts at 18, so its first event is at 22.
        const auto block = Pack({OneEvent(c.event)}, false);
        EXPECT_EQ(ReadU16(block, 22), c.timingWord) << c.what;
        EXPECT_EQ(ReadU16(block, 24), c.codeWord) << c.what;
    }
}

TEST(MacroBlock, UnpackReadsTheClassesThePackerNeverWrites) {
    EXPECT_EQ(UnpackMacroEvent({0x3000, 0x00E9}).keyCode, 0x130) << "consumer volume up";
    // The high byte 0x06 has bits 1 and 2 set; bit 1 is left Shift, scan code 42.
    EXPECT_EQ(UnpackMacroEvent({0x2000, 0x0603}).keyCode, 42) << "modifier: the lowest set bit";
    EXPECT_EQ(UnpackMacroEvent({0x2000, 0x0001}).keyCode, 0) << "modifier without a bit";
    EXPECT_EQ(UnpackMacroEvent({0x1000, 0x0801}).keyCode, 0) << "unknown mouse word";
    EXPECT_EQ(UnpackMacroEvent({0x5000, 0x0402}).keyCode, 0) << "unknown class";
    // Only the top bit decides the direction, so 0x7FFF with the other bits set is still a
    // release.
    EXPECT_EQ(UnpackMacroEvent({0x7FFF, 0}).direction, DIRECTION_RELEASE);
}

// Ids are not stored in the block, so 40 and 3 come back as 1 and 2. A record that refers to a
// macro by its old id would therefore no longer match after a round trip.
TEST(MacroBlock, UnpackGivesIdsByPositionAndNamesTheNameless) {
    std::vector<MacroRecord> macros = {MakeMacro(40, u"kept", 7, 9), MakeMacro(3, u"", 2)};
    macros[0].SetNewSinceApply(1);
    std::vector<MacroRecord> back;
    ASSERT_EQ(UnpackMacroBlock(Pack(macros, true), back, u"Macro "), 2);
    EXPECT_EQ(back[0].MacroId(), 1);
    EXPECT_EQ(back[1].MacroId(), 2);
    EXPECT_EQ(back[0].Name(), u"kept");
    EXPECT_EQ(back[1].Name(), u"Macro 2");
    EXPECT_EQ(back[0].Cycles(), 9);
    EXPECT_EQ(back[0].NewSinceApply(), 0u);
    ASSERT_EQ(back[0].EventCount(), 7);
    for (std::size_t e = 0; e < 7; ++e) {
        EXPECT_EQ(back[0].Event(e), macros[0].Event(e)) << "event " << e;
    }

    ASSERT_EQ(UnpackMacroBlock(Pack(macros, false), back, u"Macro "), 2);
    EXPECT_EQ(back[0].Name(), u"Macro 1");
}

TEST(MacroBlock, StoredNameEndsAtItsFirstZero) {
    auto block = Pack({MakeMacro(1, u"abc", 0), MakeMacro(2, u"xy", 0)}, true);
    // The first entry starts at 20 and its name at 24, so this is the third character. That entry
    // is 4 + 6 bytes long, which puts the second one at 30.
    WriteU16(block, 20 + 4 + 4, 0); // "ab\0"
    WriteU16(block, 30 + 4, 0);     // "\0y": empty, so the macro gets a name of its own
    std::vector<MacroRecord> back;
    ASSERT_EQ(UnpackMacroBlock(block, back, u"Macro "), 2);
    EXPECT_EQ(back[0].Name(), u"ab");
    EXPECT_EQ(back[1].Name(), u"Macro 2");
}

// With 2000 events a macro takes 8004 bytes, so a hundred of them need 800616 bytes with header
// and offsets, far past the 65535 that the size field can hold. The sizes must still come out
// right; only packing refuses.
TEST(MacroBlock, SizesOfTheLargestSetNeedMoreThan16Bits) {
    std::vector<MacroRecord> macros;
    for (std::uint16_t id = 1; id <= 100; ++id) {
        macros.push_back(MakeMacro(id, std::u16string(249, u'z'), 2000));
    }
    const BlockSizes sizes = MacroBlockSizes(macros);
    EXPECT_EQ(sizes.minimal, 16u + 200u + 100u * (4u + 8000u));
    EXPECT_EQ(sizes.full, sizes.minimal + 100u * 498u);
    std::vector<std::uint8_t> buffer(sizes.minimal);
    EXPECT_EQ(PackMacroBlock(macros, buffer, false), 0) << "a block too large for its size field is not packed";
    // One byte less than the header, so even an empty set does not fit.
    std::vector<std::uint8_t> small(15);
    EXPECT_EQ(PackMacroBlock({}, small, true), 0);
}

struct BrokenBlock {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
};

TEST(MacroBlock, ImpossibleBlocksAreToldFromEmptyOnes) {
    // A sane block: two macros with names; entry 0 at 20 (2 events, name "ab"), entry 1 at 36.
    const std::vector<MacroRecord> macros = {MakeMacro(1, u"ab", 2), MakeMacro(2, u"c", 1)};
    const std::vector<std::uint8_t> sane = Pack(macros, true);
    ASSERT_EQ(sane.size(), 20u + 16u + 10u);
    std::vector<MacroRecord> back;
    // The undamaged block has to unpack first, otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_EQ(UnpackMacroBlock(sane, back, u"M"), 2);

    // Each case breaks one rule of the 46-byte block. An offset of 43 lies inside it but leaves no
    // room for the 4 bytes that start an entry. Three events in the entry at 36 would run to 52,
    // and a name of two characters to 48.
    const BrokenBlock cases[] = {
        {"shorter than a header", [](auto& b) { b.resize(15); }},
        {"another magic", [](auto& b) { WriteU16(b, 0, 0x55AB); }},
        {"erased area", [](auto& b) { std::fill(b.begin(), b.end(), 0xFF); }},
        {"101 macros", [](auto& b) { WriteU16(b, 4, 101); }},
        {"block size past the bytes read", [](auto& b) { WriteU16(b, 2, static_cast<std::uint16_t>(b.size() + 1)); }},
        {"block size below its offsets", [](auto& b) { WriteU16(b, 2, 19); }},
        {"count whose offsets pass the block", [](auto& b) { WriteU16(b, 4, 40); }},
        {"offset inside the offsets", [](auto& b) { WriteU16(b, 18, 18); }},
        {"offset past the block", [](auto& b) { WriteU16(b, 18, static_cast<std::uint16_t>(b.size() - 3)); }},
        {"events past the block", [](auto& b) { WriteU16(b, 36, 3); }},
        {"name past the block", [](auto& b) { b[39] = 2; }},
        {"2001 events",
         [](auto& b) {
             // The block is enlarged to 65535 bytes so that 2001 events, 8004 bytes, would fit.
             // Only the limit of 2000 events can refuse it.
             WriteU16(b, 20, 2001);
             WriteU16(b, 2, 0xFFFF);
             b.resize(0xFFFF);
         }},
        {"a truncated read of a sane header", [](auto& b) { b.resize(b.size() - 1); }},
    };
    for (const BrokenBlock& c : cases) {
        std::vector<std::uint8_t> block = sane;
        c.damage(block);
        // Five leftover macros make sure that a refusal also empties the list.
        back.assign(5, MacroRecord{});
        EXPECT_EQ(UnpackMacroBlock(block, back, u"M"), MACRO_BLOCK_IMPOSSIBLE) << c.what;
        EXPECT_TRUE(back.empty()) << c.what;
    }
}

TEST(MacroBlock, OverlongStoredNameKeeps249Characters) {
    // One offset puts the entry at 18 and its name at 22. The length byte allows 255 characters,
    // more than a macro's name keeps, so the block is valid and the name is cut rather than
    // refused.
    std::vector<std::uint8_t> block(16 + 2 + 4 + 2 * 255);
    WriteU16(block, 0, 0x55AA);
    WriteU16(block, 2, static_cast<std::uint16_t>(block.size()));
    WriteU16(block, 4, 1);
    WriteU16(block, 6, 1);
    WriteU16(block, 16, 18);
    block[18 + 3] = 255;
    for (std::size_t c = 0; c < 255; ++c) {
        WriteU16(block, 22 + 2 * c, u'q');
    }
    std::vector<MacroRecord> back;
    ASSERT_EQ(UnpackMacroBlock(block, back, u"M"), 1);
    EXPECT_EQ(back[0].Name(), std::u16string(249, u'q'));
}

} // namespace
} // namespace quorvel::test

/*
 * Checks the fixed byte layout of MacroRecord and the functions that search macros by id or
 * position. Values go in through the setters and are read back as raw bytes, or raw bytes are
 * written to see that the getters cope with a damaged record. The last test does its lookups in a
 * context's working set.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "core_harness.h"
#include "macros/macro_lookup.h"
#include "macros/macro_record.h"
#include "model/byte_order.h"

namespace quorvel::test {
namespace {

TEST(MacroRecord, FieldsSitAtTheirFileOffsets) {
    MacroRecord macro;
    macro.SetName(u"Ab");
    macro.SetCycles(200);
    macro.SetNewSinceApply(1);
    macro.SetMacroId(0x0163);
    ASSERT_TRUE(macro.AppendEvent({40000, 0x136, DIRECTION_RELEASE}));
    // Raw bytes are read here because a wrong offset shared by a setter and its getter would go
    // unnoticed. The fields are packed: the 4-byte one sits at 502, which is not a multiple of 4.
    const auto bytes = macro.Bytes();
    EXPECT_EQ(ReadU16(bytes, 0), u'A');
    EXPECT_EQ(ReadU16(bytes, 2), u'b');
    EXPECT_EQ(ReadU16(bytes, 4), 0);
    EXPECT_EQ(bytes[500], 200);
    EXPECT_EQ(bytes[501], 0);
    EXPECT_EQ(ReadU32(bytes, 502), 1u);
    EXPECT_EQ(ReadU16(bytes, 506), 0x0163);
    EXPECT_EQ(ReadU16(bytes, 508), 1);
    const std::uint8_t event[8] = {0x40, 0x9C, 0x00, 0x00, 0x36, 0x01, 0x01, 0x00};
    EXPECT_TRUE(std::equal(std::begin(event), std::end(event), bytes.begin() + 512));
}

TEST(MacroRecord, NameHoldsAtMost249Characters) {
    MacroRecord macro;
    const std::u16string long250(250, u'x');
    macro.SetName(long250);
    EXPECT_EQ(macro.Name(), std::u16string(249, u'x'));
    EXPECT_EQ(ReadU16(macro.Bytes(), 2 * 249), 0) << "the last unit is the terminator";

    macro.SetName(u"short");
    EXPECT_EQ(macro.Name(), u"short");
    // Unit 5 is the new terminator, so unit 6 is the first that can show a leftover of the long
    // name.
    EXPECT_EQ(ReadU16(macro.Bytes(), 2 * 6), 0) << "the rest of an old name is cleared";

    // A record from a file whose name field has no terminator reads as 249 characters.
    for (std::size_t i = 0; i < MACRO_NAME_UNITS; ++i) {
        WriteU16(macro.Bytes(), 2 * i, u'y');
    }
    EXPECT_EQ(macro.Name().size(), 249u);
}

TEST(MacroRecord, EventsStopAt2000) {
    MacroRecord macro;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(macro.AppendEvent({10, 0x1E, static_cast<std::uint16_t>(i % 2)}));
    }
    EXPECT_FALSE(macro.AppendEvent({10, 0x1E, 0}));
    EXPECT_EQ(macro.EventCount(), 2000);

    MacroRecord other;
    other.AppendEvent({0, 0x1E, 7});
    EXPECT_EQ(other.Event(0).direction, DIRECTION_PRESS) << "a direction above 1 is stored as a press";

    // A count read from a damaged file never sends a reader past the record.
    WriteU16(other.Bytes(), MACRO_EVENT_COUNT_OFFSET, 5000);
    EXPECT_EQ(other.EventCount(), 2000);
    // 2000 is the first index past the last possible event and gives an empty one.
    EXPECT_EQ(other.Event(2000), MacroEvent{});
}

TEST(MacroRecord, NewMacrosTakeTheLowestFreeId) {
    std::vector<MacroRecord> macros;
    EXPECT_EQ(NextFreeMacroId(macros), 1);
    // 3 is the gap between 2 and 4; the ids 0 and 500 do not affect the result. Further down 1 to
    // 100 are all taken, and 0 then means that no id is free.
    for (std::uint16_t id : {1, 2, 4, 0, 500}) {
        macros.emplace_back().SetMacroId(id);
    }
    EXPECT_EQ(NextFreeMacroId(macros), 3);
    macros.clear();
    for (std::uint16_t id = 100; id >= 1; --id) {
        macros.emplace_back().SetMacroId(id);
    }
    EXPECT_EQ(NextFreeMacroId(macros), 0);
}

TEST(MacroLookup, PositionsAndIdsOfTheWorkingSet) {
    CoreHarness harness;
    CoreContext& context = *harness.context;
    EXPECT_EQ(FindMacroIndex(context, 1), 0);
    EXPECT_EQ(MacroIdAt(context, 0), 0);
    context.working.macros = {MakeMacro(7, u"a", 0), MakeMacro(3, u"b", 0), MakeMacro(9, u"c", 0)};
    EXPECT_EQ(FindMacroIndex(context, 7), 0);
    EXPECT_EQ(FindMacroIndex(context, 9), 2);
    // A real match at the front, id 7, gives 0 too, so the result alone does not tell found from
    // not found.
    EXPECT_EQ(FindMacroIndex(context, 4), 0) << "an id no macro has gives 0";
    EXPECT_EQ(MacroIdAt(context, 1), 3);
    EXPECT_EQ(MacroIdAt(context, -1), 0);
    EXPECT_EQ(MacroIdAt(context, 3), 0);
    FreeMacros(context.working);
    EXPECT_EQ(context.working.MacroCount(), 0);
}

} // namespace
} // namespace quorvel::test

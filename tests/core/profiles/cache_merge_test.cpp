#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core_harness.h"
#include "keyboard_fixture.h"
#include "macros/macro_block.h"
#include "model/key_matrix.h"
#include "profiles/cache_merge.h"

namespace quorvel::test {
namespace {

constexpr unsigned KEY_A = 0x1E;
constexpr unsigned KEY_Q = 0x10;
constexpr unsigned KEY_Y = 0x15; // starts a program in the sample
constexpr unsigned KEY_U = 0x16; // types a text in the sample
constexpr unsigned KEY_F5 = 0x3F;

// What the keyboard holds: its three key tables and the macro block.
using Keyboard = KeyboardTables;

unsigned PositionOf(const KeyMatrix& defaults, unsigned row) {
    for (unsigned s = 0; s < KEY_MATRIX_ENTRIES; ++s) {
        if (RowOfCode(DecodeSlotCode(EntryAt(defaults, s))) == row) {
            return s;
        }
    }
    ADD_FAILURE() << "no position for row " << row;
    return 0;
}

// What an upload of `set` leaves in the keyboard.
Keyboard Upload(const WorkingSet& set, const KeyMatrix& defaults, bool withNames) {
    Keyboard keyboard;
    for (unsigned p = 0; p < PROFILE_SLOT_COUNT; ++p) {
        keyboard.keyTables[p] = EncodeKeyMatrix(*set.image, p, defaults, set.macros);
    }
    const BlockSizes sizes = MacroBlockSizes(set.macros);
    keyboard.macroBlock.resize(withNames ? sizes.full : sizes.minimal);
    EXPECT_EQ(PackMacroBlock(set.macros, keyboard.macroBlock, withNames), 1);
    return keyboard;
}

// What a read of the keyboard gives before the cache is consulted.
WorkingSet Read(const Keyboard& keyboard, const KeyMatrix& defaults) {
    WorkingSet set;
    set.image = std::make_unique<ProfileImage>();
    WriteProfileHeader(*set.image, 0, 0);
    WriteDeviceBlock(*set.image);
    for (unsigned p = 0; p < PROFILE_SLOT_COUNT; ++p) {
        DecodeKeyMatrix(*set.image, p, keyboard.keyTables[p], defaults);
    }
    UnpackMacroBlock(keyboard.macroBlock, set.macros, u"Macro ");
    return set;
}

// The user's cache: the sample with colour marks (on assigned and unassigned keys and in the fourth
// block), macro ids that are not their positions and a pause the keyboard keeps only in 10 ms steps.
WorkingSet MakeCache() {
    WorkingSet set = MakeSampleSet();
    set.texts.Clear(RecordAddress(0, KEY_A)); // never written to a file
    const auto mark = [&](unsigned address, std::uint32_t colour) {
        KeyAction record = set.image->Record(address);
        record.colourMark = colour;
        set.image->SetRecord(address, record);
    };
    mark(RecordAddress(0, KEY_A), 3);
    mark(RecordAddress(0, KEY_F5), 2);
    mark(RecordAddress(1, KEY_Y), 4);
    mark(RecordAddress(3, KEY_A), 1);
    KeyAction spare = set.image->Record(RecordAddress(2, KEY_F5));
    spare.spare = 0x1234;
    set.image->SetRecord(RecordAddress(2, KEY_F5), spare);

    const std::uint16_t ids[] = {5, 9, 2};
    for (std::size_t i = 0; i < set.macros.size(); ++i) {
        set.macros[i].SetMacroId(ids[i]);
    }
    MacroEvent first = set.macros[0].Event(0);
    first.delayMs = 15;
    set.macros[0].SetEvent(0, first);
    set.macros[0].SetNewSinceApply(1);
    // Q plays the second macro, G1 of slot 1 the first.
    set.image->SetRecord(RecordAddress(0, KEY_Q), {KIND_MACRO, 3, 9, 0, 0});
    set.image->SetRecord(RecordAddress(1, GKeyRecordIndex(0, 0)), {KIND_MACRO, 0x0301, 5, 0, 0});
    return set;
}

void ExpectSameRecords(const WorkingSet& merged, const WorkingSet& cache, unsigned slot) {
    for (unsigned row = 0; row < PROFILE_BLOCK_RECORDS; ++row) {
        const unsigned address = RecordAddress(slot, row);
        EXPECT_EQ(merged.image->Record(address), cache.image->Record(address)) << "slot " << slot << " row " << row;
        EXPECT_EQ(merged.texts.Text(address), cache.texts.Text(address)) << "slot " << slot << " row " << row;
    }
}

// Whatever was taken from the cache, the set sends exactly what the keyboard holds.
void ExpectSendsWhatTheKeyboardHolds(const WorkingSet& merged, const Keyboard& keyboard, const KeyMatrix& defaults,
                                     bool withNames) {
    for (unsigned p = 0; p < PROFILE_SLOT_COUNT; ++p) {
        EXPECT_EQ(EncodeKeyMatrix(*merged.image, p, defaults, merged.macros), keyboard.keyTables[p]) << "slot " << p;
    }
    EXPECT_EQ(Upload(merged, defaults, withNames).macroBlock, keyboard.macroBlock);
}

// The keys are placed by the simulated keyboard's factory table, which has a place for every key.
class CacheMerge : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        defaults = KeyboardFactoryKeymap();
    }

    KeyMatrix defaults{};
};

TEST_F(CacheMerge, AnUnchangedKeyboardGivesTheWholeCacheBack) {
    for (const bool withNames : {true, false}) {
        SCOPED_TRACE(withNames ? "block with names" : "block without names");
        const WorkingSet cache = MakeCache();
        const Keyboard keyboard = Upload(cache, defaults, withNames);
        WorkingSet merged = Read(keyboard, defaults);
        MergeCachedFields(merged, keyboard, defaults, cache);

        for (unsigned slot = 0; slot < PROFILE_BLOCK_COUNT; ++slot) {
            ExpectSameRecords(merged, cache, slot);
        }
        EXPECT_EQ(merged.macros, cache.macros) << "ids, names, pauses and flags as the cache has them";
        ExpectSendsWhatTheKeyboardHolds(merged, keyboard, defaults, withNames);
    }
}

TEST_F(CacheMerge, WhatChangedElsewhereComesFromTheKeyboardWithTheMarksOfItsButtons) {
    const WorkingSet cache = MakeCache();
    Keyboard keyboard = Upload(cache, defaults, true);
    // Another computer: A sends C in slot 0, the program key is disabled, the text key sends its own
    // key again, and the marked F5 of slot 2 sends Esc.
    SetEntry(keyboard.keyTables[0], PositionOf(defaults, KEY_A), {2, 2, 0x06});
    SetEntry(keyboard.keyTables[0], PositionOf(defaults, KEY_Y), {});
    SetEntry(keyboard.keyTables[0], PositionOf(defaults, KEY_U), EntryAt(defaults, PositionOf(defaults, KEY_U)));
    SetEntry(keyboard.keyTables[2], PositionOf(defaults, KEY_F5), {2, 2, 0x29});

    WorkingSet merged = Read(keyboard, defaults);
    MergeCachedFields(merged, keyboard, defaults, cache);

    EXPECT_EQ(merged.image->Record(RecordAddress(0, KEY_A)), (KeyAction{KIND_KEY, 0, 0x02E, 3, 0}));
    EXPECT_EQ(merged.image->Record(RecordAddress(0, KEY_Y)), (KeyAction{KIND_DISABLED, 0, 0, 0, 0}));
    EXPECT_EQ(merged.image->Record(RecordAddress(0, KEY_U)), (KeyAction{}));
    EXPECT_EQ(merged.image->Record(RecordAddress(2, KEY_F5)), (KeyAction{KIND_KEY, 0, 0x001, 0, 0x1234}));
    EXPECT_FALSE(merged.texts.Text(RecordAddress(0, KEY_Y))) << "the text went with its record";
    EXPECT_FALSE(merged.texts.Text(RecordAddress(0, KEY_U)));
    // Everything else is the cache's.
    for (const unsigned row : {KEY_Q, 0x01u, 0x11u, 0x12u, 0x13u, 0x14u, KEY_F5}) {
        EXPECT_EQ(merged.image->Record(RecordAddress(0, row)), cache.image->Record(RecordAddress(0, row))) << row;
    }
    ExpectSameRecords(merged, cache, 1);
    ExpectSameRecords(merged, cache, 3);
    EXPECT_EQ(merged.macros, cache.macros);
    ExpectSendsWhatTheKeyboardHolds(merged, keyboard, defaults, true);
}

TEST_F(CacheMerge, AMacroChangedElsewhereGetsAnIdOfItsOwnAndKeepsItsKeys) {
    const WorkingSet cache = MakeCache();
    WorkingSet elsewhere = MakeCache();
    elsewhere.macros[1] = MakeMacro(9, u"other", 7, 4);
    const Keyboard keyboard = Upload(elsewhere, defaults, true);

    WorkingSet merged = Read(keyboard, defaults);
    MergeCachedFields(merged, keyboard, defaults, cache);

    ASSERT_EQ(merged.macros.size(), 3u);
    EXPECT_EQ(merged.macros[0], cache.macros[0]);
    EXPECT_EQ(merged.macros[2], cache.macros[2]);
    const std::uint16_t id = merged.macros[1].MacroId();
    EXPECT_NE(id, 5);
    EXPECT_NE(id, 2);
    EXPECT_GE(id, 1);
    EXPECT_EQ(merged.macros[1].Name(), u"other");
    EXPECT_EQ(merged.macros[1].EventCount(), 7);
    // Q still plays the macro at the second place, the one the keyboard has there.
    EXPECT_EQ(merged.image->Record(RecordAddress(0, KEY_Q)), (KeyAction{KIND_MACRO, 3, id, 0, 0}))
        << "the play count is the key's";
    EXPECT_EQ(merged.image->Record(RecordAddress(1, GKeyRecordIndex(0, 0))),
              cache.image->Record(RecordAddress(1, GKeyRecordIndex(0, 0))));
    ExpectSendsWhatTheKeyboardHolds(merged, keyboard, defaults, true);
}

TEST_F(CacheMerge, NoCacheOrNoMacroBlockLeavesTheReadAsItWas) {
    const WorkingSet cache = MakeCache();
    const Keyboard keyboard = Upload(cache, defaults, true);
    WorkingSet merged = Read(keyboard, defaults);
    const ProfileImage before = *merged.image;
    MergeCachedFields(merged, keyboard, defaults, WorkingSet{});
    EXPECT_TRUE(std::ranges::equal(merged.image->Bytes(), before.Bytes()));
    EXPECT_EQ(merged.macros.size(), 3u);
    EXPECT_EQ(merged.macros[1].MacroId(), 2) << "ids by position, as read";

    // An erased macro area: the keys' marks still come back, no macro does.
    Keyboard erased = keyboard;
    erased.macroBlock.assign(MACRO_BLOCK_HEADER_BYTES, 0xFF);
    WorkingSet read = Read(erased, defaults);
    MergeCachedFields(read, erased, defaults, cache);
    EXPECT_TRUE(read.macros.empty());
    EXPECT_EQ(read.image->Record(RecordAddress(0, KEY_A)).colourMark, 3u);
    EXPECT_EQ(read.image->Record(RecordAddress(0, KEY_F5)).colourMark, 2u);
}

} // namespace
} // namespace quorvel::test

// The preview's constant tables: the colour wheels and curves, and the key grid that every effect
// walks. A wrong entry here shows as a wrong colour on one key, so the tables are checked whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "lighting/preview_tables.h"

namespace quorvel {
namespace {

// Widens table bytes to int, so that any iterator range can be compared with a plain list of
// numbers.
std::vector<int> Values(auto begin, auto end) {
    return std::vector<int>(begin, end);
}

TEST(PreviewTables, ColourWheelRunsThroughSixSegments) {
    struct Case {
        std::size_t entry;
        std::uint8_t red, green, blue;
    };
    // Each segment is 32 entries long and moves one channel while the other two hold at 0 or 255.
    // The cases take both ends of each segment, where a shift by one entry would show, plus
    // entries 9 and 180 inside the curve. The change is not even: green is only 32 at entry 9,
    // where a straight rise would be past 70.
    for (const Case c :
         {Case{0, 255, 1, 0}, Case{9, 255, 32, 0}, Case{31, 255, 255, 0}, Case{32, 248, 255, 0}, Case{63, 0, 255, 0},
          Case{64, 0, 255, 1}, Case{95, 0, 255, 255}, Case{96, 0, 248, 255}, Case{127, 0, 0, 255}, Case{128, 1, 0, 255},
          Case{159, 255, 0, 255}, Case{160, 255, 0, 248}, Case{180, 255, 0, 41}, Case{191, 255, 0, 0}}) {
        EXPECT_EQ(ColourWheel[c.entry], ColourFromRgb(c.red, c.green, c.blue)) << "entry " << c.entry;
    }
    // The longer wheel starts over after entry 191, so entry 200 has the colour of entry 8.
    for (std::size_t i = 0; i < WHEEL256_ENTRIES; ++i) {
        ASSERT_EQ(ColourWheel256[i], ColourWheel[i % WHEEL_ENTRIES]) << i;
    }
}

TEST(PreviewTables, CurvesHaveTheirShapes) {
    const std::vector<int> waveRise = {22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
                                       77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
                                       158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
    EXPECT_EQ(Values(WaveCurve96.begin(), WaveCurve96.begin() + 48), waveRise);
    // Together with the 48 listed values the mirror check fixes the whole table. Entries 47 and 48
    // are both 255, so the peak lasts two entries.
    EXPECT_TRUE(std::equal(WaveCurve96.begin(), WaveCurve96.end(), WaveCurve96.rbegin())) << "falls back symmetrically";

    EXPECT_EQ(
        Values(PulseCurve.begin(), PulseCurve.begin() + 20),
        (std::vector<int>{0, 4, 8, 14, 22, 33, 45, 61, 77, 94, 114, 134, 158, 182, 206, 234, 255, 248, 241, 234}));
    // Entry 16 is the peak of 255. Sorting by greater still allows equal neighbours, so the fall
    // may pause but not rise again.
    EXPECT_TRUE(std::is_sorted(PulseCurve.begin() + 16, PulseCurve.end(), std::greater<>())) << "a slow fall";
    // Entry 79 is the last one lit; the pulse stays dark from 80 to the end of the table.
    EXPECT_GT(PulseCurve[79], 0);
    EXPECT_TRUE(std::all_of(PulseCurve.begin() + 80, PulseCurve.end(), [](auto v) { return v == 0; }));

    const std::vector<int> breathStart = {3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 27};
    EXPECT_EQ(Values(BreathCurve128.begin(), BreathCurve128.begin() + 19), breathStart);
    // Entry 18 is the 27 that also ends the list above, so the two ranges overlap by one and leave
    // no gap. The 46 entries from 18 to 63 match the wave from its third value on, and the mirror
    // check below covers entries 64 to 127.
    EXPECT_EQ(Values(BreathCurve128.begin() + 18, BreathCurve128.begin() + 64),
              Values(waveRise.begin() + 2, waveRise.end()))
        << "the wave from 27 up to 255";
    EXPECT_TRUE(std::equal(BreathCurve128.begin(), BreathCurve128.end(), BreathCurve128.rbegin()));
}

TEST(PreviewTables, EveryPreviewKeyIsOnTheGridOnceInTheSpiralAndInOneRing) {
    // The set drops duplicates, so its size equals the key count only if no id comes twice. The
    // checks below use it as the reference list.
    const std::set<int> keys(SpiralOrder.begin(), SpiralOrder.end());
    ASSERT_EQ(keys.size(), PREVIEW_KEY_COUNT);
    EXPECT_FALSE(keys.contains(1087)) << "the right Windows key has no place in the preview";
    EXPECT_TRUE(keys.contains(1174)) << "Fn has";

    // A plain set, because a wide key fills several cells and may rightly occur more than once on
    // the grid.
    std::set<int> onGrid;
    for (const PreviewColumn& column : PreviewMatrix) {
        for (const int id : column) {
            if (id != PREVIEW_NO_KEY) {
                onGrid.insert(id);
            }
        }
    }
    EXPECT_EQ(onGrid, keys);

    // A multiset keeps repeats. The set comparison shows that each key has a ring, and the size
    // then shows that none has a second one.
    std::multiset<int> inRings;
    for (const auto& ring : RingTable) {
        for (const int id : ring) {
            if (id != PREVIEW_NO_KEY) {
                inRings.insert(id);
            }
        }
    }
    EXPECT_EQ(std::set<int>(inRings.begin(), inRings.end()), keys);
    EXPECT_EQ(inRings.size(), PREVIEW_KEY_COUNT) << "no key in two rings";

    // Sorted, the order must read 0, 1, 2 and so on, which rules out both a gap and a repeat.
    std::vector<int> twinkle(TwinkleOrder.begin(), TwinkleOrder.end());
    std::sort(twinkle.begin(), twinkle.end());
    for (int k = 0; k < static_cast<int>(PREVIEW_KEY_COUNT); ++k) {
        ASSERT_EQ(twinkle[static_cast<std::size_t>(k)], k) << "each position once";
    }
    // A step of the script may have empty places marked PREVIEW_NO_KEY, while both halves of a
    // pair must be real keys.
    for (const auto& step : PressScript) {
        for (const int id : step) {
            EXPECT_TRUE(id == PREVIEW_NO_KEY || keys.contains(id)) << id;
        }
    }
    for (const auto& pair : PressPairs) {
        EXPECT_TRUE(keys.contains(pair[0]) && keys.contains(pair[1])) << pair[0] << "," << pair[1];
    }
}

TEST(PreviewTables, PositionsFollowTheSpiral) {
    struct Case {
        int id;
        int position;
    };
    // Ids with no place, the empty-cell marker among them, give -1. A caller has to test for that
    // before using the result as an index, since -1 cast to an unsigned type becomes a huge
    // number.
    for (const Case c : {Case{1093, 0}, Case{1022, 15}, Case{1174, 25}, Case{1058, 56}, Case{1113, 103}, Case{1087, -1},
                         Case{1000, -1}, Case{PREVIEW_NO_KEY, -1}}) {
        EXPECT_EQ(PreviewPositionOf(c.id), c.position) << c.id;
    }
    // The first index is the column and the second the row: [0][5] is the sixth row of the first
    // column. An empty cell holds -1, and a wide key repeats its position in each cell it covers.
    EXPECT_EQ(PreviewMatrixPositions[0][0], -1);
    EXPECT_EQ(PreviewMatrixPositions[0][5], PreviewPositionOf(1083));
    EXPECT_EQ(PreviewMatrixPositions[14][1], PreviewMatrixPositions[15][1]) << "Backspace is two cells wide";
}

} // namespace
} // namespace quorvel

// Ripple fronts, drops, fading and painting from the key buffers of the reactive preview effects.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "lighting/preview_ripples.h"

namespace quorvel {
namespace {

// The clock is a constant, so each reseed restarts the same sequence and a test can predict the
// draws of a pass.
PreviewRandom FixedRandom(std::uint32_t second = 7) {
    return PreviewRandom([second] { return second; });
}

/// The keys a LightFronts pass lights, by control id.
std::set<int> LitKeys(const RippleSet& ripples) {
    PreviewRandom random = FixedRandom();
    // Fresh buffers are needed here: a key still fading from an earlier pass would be neither 255
    // nor 0 and would fail the check below.
    KeyBuffers buffers;
    LightFronts(ripples, buffers, false, random);
    std::set<int> lit;
    for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
        if (buffers.intensity[k] == 255) {
            // Buffers are indexed by position in the spiral, so SpiralOrder turns the index back
            // into a control id.
            lit.insert(SpiralOrder[k]);
        } else {
            EXPECT_EQ(buffers.intensity[k], 0);
        }
    }
    return lit;
}

// The seed's own key is lit before the first propagation and dark after it, because a front is a
// ring and not a filled area. Seeded at column 11, bit 2, it moves to 1052 and 1054 in the columns
// beside it and to 1039 and 1067 above and below.
TEST(PreviewRipples, ARippleLightsTheFourNeighboursOfItsSeedAfterOnePropagation) {
    RippleSet ripples;
    SeedRipple(ripples, 11, 2);
    EXPECT_EQ(LitKeys(ripples), (std::set<int>{1053}));
    PropagateRipples(ripples);
    EXPECT_EQ(LitKeys(ripples), (std::set<int>{1052, 1054, 1039, 1067}));
}

// At time t a ripple is every cell at distance t from its seed that lies inside the 23 columns and the
// eight rows of bits (six of keys, two below).
TEST(PreviewRipples, ARippleGrowsAsADiamondClippedAtTheEdges) {
    struct Seed {
        int column;
        int bit;
    };
    // Seeds cover the middle, corners, a column next to the edge and the two rows below the keys,
    // so clipping is tried on each side. A ripple seeded below the keys must still climb into
    // them.
    for (const Seed seed : {Seed{11, 2}, Seed{0, 0}, Seed{22, 5}, Seed{9, 6}, Seed{1, 0}, Seed{22, 7}}) {
        RippleSet ripples;
        SeedRipple(ripples, static_cast<std::size_t>(seed.column), static_cast<unsigned>(seed.bit));
        // The farthest cell from a corner is 22 + 7 = 29 steps away, so from time 30 the expected
        // masks are all zero and the loop also covers the emptied grid.
        for (int t = 0; t <= 31; ++t) {
            for (int c = 0; c < static_cast<int>(PREVIEW_COLUMNS); ++c) {
                unsigned expected = 0;
                for (int r = 0; r < 8; ++r) {
                    // For the seed at column 11, bit 2, time 1 gives bit 2 in columns 10 and 12
                    // (mask 4) and bits 1 and 3 in column 11 (mask 10).
                    if (std::abs(c - seed.column) + std::abs(r - seed.bit) == t) {
                        expected |= 1u << r;
                    }
                }
                ASSERT_EQ(ripples.ColumnMask(static_cast<std::size_t>(c)), expected)
                    << "seed " << seed.column << "," << seed.bit << " time " << t << " column " << c;
            }
            PropagateRipples(ripples);
        }
        EXPECT_EQ(ripples, RippleSet{}) << "every front has left the grid";
    }
}

TEST(PreviewRipples, DropsFallStraightDownTheirColumn) {
    RippleSet ripples;
    SeedRipple(ripples, 4, 0);
    SeedRipple(ripples, 17, 0);
    // Drops are seeded like ripples and differ only in the step that advances them. Each fall
    // moves the bit down one row, so the mask goes 1, 2, 4 up to 128, and the eighth fall pushes
    // it out. Two columns at once show that a drop leaves its neighbours alone.
    for (unsigned t = 0; t < 8; ++t) {
        for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
            ASSERT_EQ(ripples.ColumnMask(c), (c == 4 || c == 17) ? (1u << t) : 0u) << "time " << t << " column " << c;
        }
        FallDrops(ripples);
    }
    EXPECT_EQ(ripples, RippleSet{});
}

std::vector<int> FadeFrom255(FadeSpeed speed) {
    std::vector<int> seen;
    std::uint8_t intensity = 255;
    // The first fade comes before the first record, so the list starts below 255 and ends with the
    // 0. The cap of 300 ends the loop even if a fade got stuck; losing at least one per step needs
    // no more than 255 steps.
    do {
        intensity = FadeKey(intensity, speed);
        seen.push_back(intensity);
    } while (intensity != 0 && seen.size() < 300);
    return seen;
}

TEST(PreviewRipples, KeysFadeInBands) {
    // Normal loses 20 per step down to 115, then 16 down to 51, 10 down to 31, 5 down to 16 and 1
    // from there. Fast loses 30 down to 105, then 20 down to 45, 10 down to 25, 5 down to 15 and 1
    // after that.
    std::vector<int> normal = {235, 215, 195, 175, 155, 135, 115, 99, 83, 67, 51, 41, 31, 26, 21, 16};
    std::vector<int> fast = {225, 195, 165, 135, 105, 85, 65, 45, 35, 25, 20, 15};
    for (int i = normal.back() - 1; i >= 0; --i) {
        normal.push_back(i);
    }
    for (int i = fast.back() - 1; i >= 0; --i) {
        fast.push_back(i);
    }
    ASSERT_EQ(normal.size(), 32u) << "shown once, then 31 further steps";
    ASSERT_EQ(fast.size(), 27u) << "shown once, then 26 further steps";
    EXPECT_EQ(FadeFrom255(FadeSpeed::Normal), normal);
    EXPECT_EQ(FadeFrom255(FadeSpeed::Fast), fast);
    // A dark key has to stay at 0, since a further subtraction in eight bits would wrap round to a
    // bright value.
    EXPECT_EQ(FadeKey(0, FadeSpeed::Normal), 0);
    EXPECT_EQ(FadeKey(0, FadeSpeed::Fast), 0);
}

TEST(PreviewRipples, LitKeysTakeRandomHuesOnlyInMulticolour) {
    RippleSet ripples;
    SeedRipple(ripples, 11, 2);
    PropagateRipples(ripples); // four keys under the fronts

    KeyBuffers buffers;
    // The value 77 is a marker: a hue written in the single-colour pass would replace it.
    buffers.hue.fill(77);
    PreviewRandom random = FixedRandom(42);
    LightFronts(ripples, buffers, false, random);
    EXPECT_TRUE(std::all_of(buffers.hue.begin(), buffers.hue.end(), [](auto h) { return h == 77; }));

    // Reseeded at the start of the pass: the hues are the first four of the second's sequence, in the
    // order of the grid (column by column, top to bottom).
    random.Next();
    // The draw just before moved the generator on, so the hues match only if the pass reseeds
    // itself.
    LightFronts(ripples, buffers, true, random);
    PreviewRandom expected = FixedRandom(42);
    expected.Reseed();
    // 1052 is in column 10, 1039 and 1067 are in column 11, and 1054 is in column 12. A draw spent
    // on a cell without a front would shift the later hues and fail here.
    for (const int id : {1052, 1039, 1067, 1054}) {
        EXPECT_EQ(buffers.hue[static_cast<std::size_t>(PreviewPositionOf(id))], expected.NextHue()) << id;
    }
}

TEST(PreviewRipples, PaintingFadesFirstAndScalesTheColour) {
    KeyBuffers buffers;
    const auto a = static_cast<std::size_t>(PreviewPositionOf(1058));
    const auto b = static_cast<std::size_t>(PreviewPositionOf(1075));
    buffers.intensity[a] = 255;
    buffers.hue[a] = 200; // ColourWheel256 wraps to ColourWheel[8]
    // 40 is not on the path down from 255, so it tests the band limits themselves: it loses 10 and
    // is painted at 30.
    buffers.intensity[b] = 40;
    PreviewFrame frame;
    frame.fill(NORMAL_LOOK);

    // The fade comes before the painting, so the key at 255 is shown at 235: 200 * 235 / 255 =
    // 184.3 gives 184. At 30 the red is 23.5 and becomes 23, which tells truncation from rounding.
    PaintFromBuffers(buffers, FadeSpeed::Normal, false, ColourFromRgb(200, 100, 50), frame);
    EXPECT_EQ(frame[a], ColourFromRgb(184, 92, 46)) << "x 235 / 255, truncated";
    EXPECT_EQ(frame[b], ColourFromRgb(23, 11, 5)) << "x 30 / 255";
    EXPECT_EQ(buffers.intensity[a], 235);
    for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
        if (k != a && k != b) {
            ASSERT_EQ(frame[k], 0u) << "a dark key shows black, not its normal look";
        }
    }

    // The second pass carries on from the stored 235, and 235 - 30 = 205. Black is passed as the
    // colour, so a visible result can only come from the key's hue.
    PaintFromBuffers(buffers, FadeSpeed::Fast, true, 0, frame);
    EXPECT_EQ(buffers.intensity[a], 205);
    EXPECT_EQ(frame[a], ScaleColour(ColourWheel[8], 205));
}

TEST(PreviewRandom, IsThePortableGeneratorReseededFromItsClock) {
    std::uint32_t second = 1;
    // Captured by reference, so that changing the variable moves the clock of the generator
    // already built.
    PreviewRandom random([&second] { return second; });
    random.Reseed();
    // These numbers agree with the sample generator of the C standard seeded with 1: 1 *
    // 1103515245 + 12345 = 1103527590, and dividing by 65536 gives 16838.
    EXPECT_EQ(random.Next(), 16838);
    EXPECT_EQ(random.Next(), 5758);
    EXPECT_EQ(random.Next(), 10113);
    random.Reseed();
    EXPECT_EQ(random.Next(), 16838) << "passes within one second draw the same numbers";
    second = 2;
    random.Reseed();
    EXPECT_NE(random.Next(), 16838);
}

} // namespace
} // namespace quorvel
